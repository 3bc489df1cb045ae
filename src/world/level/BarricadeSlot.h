#pragma once
// A doorway or window of the level that can take a barricade board. The
// barricade item's states ask it whether a board can go up or be aimed at,
// where to stand and which way to face, and send their requests through it;
// the battle's messages push state, progress, reservation and view values
// into it; the local player's attacks break it. The board (from the slot's
// BarricadeData) stands at the front or back of the opening by state, a
// solid box blocks the way while a board is there, and the slot offers an
// interaction trigger and a child trigger to the item code.
//
// States: 0 empty; 1/3/5 a front board, 2/4/6 a back one: 1 and 2 put up
// (with the install cue), 3 and 4 shown without cue, 5 and 6 hidden (a board
// predicted by the local player's install). State, progress and break
// position change only through the battle's command flow, so that the
// timeline rewinds and replays them. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "battle/commands/Properties.h"
#include "battle/context/BattleObjects.h"
#include "character/OperableTargets.h"
#include "engine/physics/Collider.h"
#include "render/props/SceneProp.h"
#include "world/level/BarricadeData.h"
#include "world/level/GameObjectView.h"
#include "world/level/SegmentBoxCheck.h"

namespace kestrel::world {

class BarricadeSlot;

/// The board's view; operations 4 to 9 belong to the board views.
class IBarricadeView {
 public:
  virtual ~IBarricadeView() = default;
  virtual void Hide() = 0;
  virtual void Show() = 0;
  virtual void PlayInstallCue() {}
  virtual void SetLocalPose(engine::Vector3 position, engine::Quaternion rotation) = 0;
  virtual void ViewOperation4() {}
  virtual void ViewOperation5(std::span<const int32_t> values, engine::Vector3 point) { (void)values, (void)point; }
  virtual void ViewOperation6(std::span<const int32_t> values) { (void)values; }
  virtual void ViewOperation7(std::span<const int32_t> values) { (void)values; }
  virtual void ViewOperation8(std::span<const int32_t> values) { (void)values; }
  virtual void ViewOperation9() {}
};

/// The view of a board prefab that has no view component of its own.
using BarricadeDefaultView = GameObjectView<IBarricadeView>;

/// The slot's child trigger: who of the item code uses the slot now.
class BarricadeTrigger final : public engine::Behaviour {
 public:
  engine::Ref<BarricadeSlot> slot;
  bool HasOccupant() const { return occupant_ != nullptr; }
  void SetOccupant(const void* occupant) { occupant_ = occupant; }
  /// Only the current occupant clears it.
  void ClearOccupant(const void* occupant) {
    if (occupant_ == occupant) occupant_ = nullptr;
  }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new BarricadeTrigger(*this));
  }

 private:
  const void* occupant_ = nullptr;
};

class BarricadeSlot : public render::ScenePropBase,
                      public battle::IScenePropKey,
                      public battle::IProperty<battle::prop::SetStage>,
                      public battle::IProperty<battle::prop::SetFloatA>,
                      public battle::IProperty<battle::prop::SetRecord>,
                      public character::OperableTarget {
 public:
  using Handler = std::function<void()>;
  static constexpr const char* kTriggerName = "BoardTrigger";
  static constexpr const char* kTriggerLayer = "BoardTrigger";
  static constexpr const char* kTriggerTag = "BoardTrigger";
  /// What the lightweight trigger reports: the character bodies carry it.
  /// The break effects' entries by board kind 0 to 3.
  static constexpr int kBreakEffectEntries[4] = {18, 29, 17, 28};
  /// The break sound's event and its switch (group, value), by position in the sound tables.
  static constexpr int kBreakSoundEvent = 611;
  static constexpr int kBreakSwitchGroup = 4;
  static constexpr int kBreakSwitchValue = 7;
  static constexpr int kPlacementBufferSize = 9;

  // Set in the scene.
  engine::Ref<BarricadeData> data;
  bool markerFlag = false;
  /// 0, 1 or 2.
  int initialState = 1;

  // Queries.
  int32_t GetPropId() const override { return GetId(); }
  int GetState() const { return state_; }
  const engine::Ref<BarricadeData>& GetData() const { return data; }
  int GetKind() const { return data ? data->Kind : 0; }
  /// Kinds 1 and 3; a kind outside 0 to 3 is logged (false).
  bool IsOddKind() const;
  int GetInitialState() const { return initialState; }
  bool GetMarkerFlag() const { return markerFlag; }
  bool GetReservedFlag() const { return reservedFlag_; }
  int GetReservation() const { return reservation_; }
  float GetProgress() const { return progress_; }
  const battle::PointRecord& GetBreakPosition() const { return breakPosition_; }
  engine::Ref<BarricadeTrigger> GetTrigger() const { return trigger_; }
  IBarricadeView* GetView() const { return view_; }
  engine::Ref<engine::BoxCollider> GetBlockingColliderIfAny() const { return blocking_; }
  /// Made on first use: a solid box of the board's size.
  engine::Ref<engine::BoxCollider> GetBlockingCollider();

  /// Empty and unreserved.
  bool IsFree() const { return state_ == 0 && reservation_ == 0; }
  bool IsInFront(engine::Vector3 point) const;
  engine::Vector3 GetStandPoint(engine::Vector3 point) const;
  engine::Quaternion GetRotation(bool turned) const;
  engine::Vector3 GetOffsetPoint(bool front) const;
  engine::Vector3 GetMidHeightPoint(bool front) const;
  /// Reason 0 success, 1 the board's space is occupied, 2 not free or not in range.
  bool CanInstall(bool fromFront, int& reason, engine::Vector3 bodyPosition, engine::Vector3 eyePosition,
                  engine::Vector3 aimDirection) const;
  /// A board that is up (1 or 2) aimed at from the side.
  bool CanTarget(bool fromFront, engine::Vector3 bodyPosition, engine::Vector3 eyePosition,
                 engine::Vector3 aimDirection) const;
  bool IsLocalPlayerInteracting() const;
  /// The progress at or below the threshold.
  bool IsOpenForLocalPlayer() const;
  /// The jump through the opening from the position along the direction; none when it cannot be made.
  std::optional<OpeningJumpPath> ComputeVaultPath(engine::Vector3 position, engine::Vector3 direction) const;
  /// The slot under the scene id in the battle's scene props; null when absent (another type is logged).
  static BarricadeSlot* Find(int32_t id);

  // The local player's requests (each clears the reserved flag).
  void RequestInstall(bool front);
  void RequestRemove();
  /// From 1 (sends 3) or 2 (sends 4); true exactly from 1.
  bool RequestStep();
  /// From 3 (sends 1) or 4 (sends 2).
  void RequestStepBack();
  /// Sends 453 with the local character's position, then breaks locally.
  void BreakByLocalPlayer();
  void BreakLocally();

  // Pushed by the command flow and the battle's messages.
  /// A state outside 0 to 6 is logged and ignored.
  void SetState(int state);
  void OnStateChanging(int next) { (void)next; }
  void OnStateChanged(int previous);
  void SetProgress(float value) { progress_ = value; }
  void SetBreakPosition(const battle::PointRecord& value) { breakPosition_ = value; }
  /// 0 or 1; another value is logged and ignored.
  void SetReservation(int value);
  void ForwardViewOperation5(std::span<const int32_t> values, engine::Vector3 point);
  void ForwardViewOperation6(std::span<const int32_t> values);
  void ForwardViewOperation7(std::span<const int32_t> values);
  void ForwardViewOperation8(std::span<const int32_t> values);

  /// The local player broke the board from its far side (plain handler list).
  int AddBrokenFromFarSide(Handler handler);
  void RemoveBrokenFromFarSide(int id);

  // The command flow's interfaces.
  uint32_t Get(battle::prop::SetStage) const override { return static_cast<uint32_t>(state_); }
  void Set(battle::prop::SetStage, const uint32_t& value) override { SetState(static_cast<int32_t>(value)); }
  void OnBeforeChange(battle::prop::SetStage, const uint32_t& next) override {
    OnStateChanging(static_cast<int32_t>(next));
  }
  void OnAfterChange(battle::prop::SetStage, const uint32_t& previous) override {
    OnStateChanged(static_cast<int32_t>(previous));
  }
  float Get(battle::prop::SetFloatA) const override { return progress_; }
  void Set(battle::prop::SetFloatA, const float& value) override { SetProgress(value); }
  battle::PointRecord Get(battle::prop::SetRecord) const override { return breakPosition_; }
  void Set(battle::prop::SetRecord, const battle::PointRecord& value) override { SetBreakPosition(value); }

  // What the board item and its breaker ask of the slot (a side is true for the front): the board goes
  // up through the install request, the breaker steps it down and breaks it; the slot has no busy state of
  // its own (its reservation is the server's).
  int64_t GetTargetId() const override { return GetId(); }
  int32_t GetTargetKind() const override { return GetKind(); }
  bool IsBusy() const override { return false; }
  /// The install test; its reason is the refusal code.
  bool CanOperate(bool side, engine::Vector3 position, engine::Vector3 eye, engine::Vector3 aim,
                  int32_t& code) const override;
  /// The aim test on a board that is up; a refusal says nothing.
  bool CanOperateLinked(bool side, engine::Vector3 position, engine::Vector3 eye, engine::Vector3 aim,
                        int32_t& code) const override;
  /// Facing the opening: turned from the front.
  engine::Quaternion GetOperateRotation(bool side) const override { return GetRotation(side); }
  engine::Vector3 GetOperatePosition(bool side) const override { return GetOffsetPoint(side); }
  void OnStarted(bool side) override { RequestInstall(side); }
  void OnCancelled() override { RequestRemove(); }
  void OnLinkedStarted() override { RequestStep(); }
  void OnLinkedCancelled() override { RequestStepBack(); }
  void OnLinkedCompleted() override { BreakByLocalPlayer(); }
  engine::Vector3 GetEffectPosition(bool side) const override { return GetMidHeightPoint(side); }
  bool GetSide(engine::Vector3 eye) const override { return IsInFront(eye); }
  engine::Vector3 GetLookPoint(engine::Vector3 eye) const override { return GetMidHeightPoint(IsInFront(eye)); }
  battle::IProperty<battle::prop::SetStage>* GetStageTarget() override { return this; }
  battle::IProperty<battle::prop::SetRecord>* GetRecordTarget() override { return this; }

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  /// The availability query the interaction test and the vault path ask
  /// first: a board worn down to the threshold lets the player through.
  virtual bool IsAvailable() const { return IsOpenForLocalPlayer(); }

 private:
  void ShowBoard(bool front, bool cue);
  void EnsureView();
  void PlayBreakEffects(engine::Vector3 position, bool front);
  bool IsAimOnBoard(bool fromFront, engine::Vector3 body, engine::Vector3 eye, engine::Vector3 aim) const;
  bool IsPlacementBlocked(engine::Vector3 localPoint) const;
  void ClearReservedFlag() { reservedFlag_ = false; }
  engine::Vector3 LocalCharacterPosition() const;

  IBarricadeView* view_ = nullptr;
  std::unique_ptr<BarricadeDefaultView> defaultView_;
  engine::Ref<engine::Transform> pivot_;
  bool reservedFlag_ = false;
  engine::Ref<engine::BoxCollider> blocking_;
  int reservation_ = 0;
  battle::PointRecord breakPosition_;
  engine::Ref<BarricadeTrigger> trigger_;
  float progress_ = 0;
  int state_ = -1;
  int nextHandler_ = 0;
  std::vector<std::pair<int, Handler>> brokenFromFarSide_;
};

}  // namespace kestrel::world
