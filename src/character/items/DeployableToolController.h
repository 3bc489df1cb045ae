#pragma once
// The base of the controllers of items the local character places into the
// world as objects of their own and may later call back: a preview pose
// that follows the view while aiming, a placement pose taken when placing
// starts, a pose the states blend onto the character and send to the
// server, twelve state slots wired by one fixed table, and the requests that
// create, report and recall the placed object. Concrete kinds answer the
// hooks (object kind, placement search, timings, hint ids) and may fill any
// slot before the base fills the rest. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "character/core/ActionState.h"
#include "character/core/CharacterValues.h"
#include "character/core/ConfirmedOnRelease.h"
#include "character/core/ItemReleaseNotice.h"
#include "character/core/UseStates.h"
#include "character/items/ControllerSupport.h"
#include "character/items/StandardStates.h"
#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "world/queries/PoseRecord.h"

namespace kestrel::engine {
class Collider;
}
namespace kestrel::battle {
class IWorldObject;
}

namespace kestrel::character {

class BattleTimer;
class CharacterCommander;
class TimedOperation;

/// The packed id a scene object answers for (what overlap tests read off a collider's object).
class PackedIdHolder final : public engine::Behaviour {
 public:
  std::optional<ecs::PackedId> GetId() const { return id_; }
  void SetId(std::optional<ecs::PackedId> id) { id_ = id; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new PackedIdHolder(*this));
  }

 private:
  std::optional<ecs::PackedId> id_;
};

/// What a placed object shows of where it was put (scene objects implement it).
class IPlacementView {
 public:
  virtual ~IPlacementView() = default;
  virtual void SetPlacement(const engine::Vector3& position, const engine::Quaternion& rotation,
                            const engine::Vector3& offset) = 0;
};

/// A placed object's pose in the world (scene objects implement it).
class ILocatedObject {
 public:
  virtual ~ILocatedObject() = default;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Quaternion GetRotation() const = 0;
};

/// An item model that plays along while the item is being placed.
class IPlacingModel {
 public:
  virtual ~IPlacingModel() = default;
  /// The place state's delayed step.
  virtual void OnPlacingStep() = 0;
  virtual void OnPlacingEnded() = 0;
};

/// A pose place as the deploy requests carry it: the blend targets with their duration.
using LerpData = PoseDelta;

class DeployableToolController : public HeldItemController, public IConfirmedOnRelease, public IItemReleaseNotice {
 public:
  /// The controller row's columns of the place and the recall steps.
  static constexpr int kPlaceColumn = 8, kRecallColumn = 10;
  /// The character actions of placing and recalling.
  static constexpr uint8_t kPlaceAction = 22, kRecallAction = 23;
  /// The game event of the preview shown or hidden.
  static constexpr int kPreviewEventIndex = 33;
  /// Overlap hits kept per placement test.
  static constexpr int kOverlapCapacity = 16;

  DeployableToolController(LocalCharacterAgent& owner, Equipment& item);
  ~DeployableToolController() override;

  /// The item's operation (its use operation id) registered with the battle's operations.
  virtual void Initialize();
  void Setup() override;
  /// Every slot still empty, in the order: slot C, idle, primary, parameter state, place start, place,
  /// cancel, place end, recall start, recall, recall end, abort.
  void SetupStates() override;
  /// The fixed table; subclasses add their own rows after it.
  void SetupTransitions() override;
  /// The base update; the cancel input ends a placement in its first two steps.
  void UpdateStates() override;

  /// Overwrites a present key (false) or adds the pair (true).
  bool SetEntry(const void* key, const void* value);
  /// A present key's value becomes null (true); false for an absent key.
  bool ClearEntry(const void* key);
  const void* GetEntry(const void* key) const;

  ecs::PackedId MakeObjectId();
  /// Spends a use, creates, files, reports and activates the placed object; null (logged) when nothing makes it.
  battle::IWorldObject* SpawnPlacedObject();
  /// Count minus one, not below 0; a negative (unlimited) count stays as it is.
  void SpendUse();
  /// For tools the server makes: the placement pose's ids of the objects the box (local to the placement)
  /// overlaps on the settings' object layers, kinds 5 and 41 left out, every id-bearing collider counted
  /// (cleared when fewer than half were kept); then a use spent and message 362 with a new id.
  void ReportPlacement(engine::Vector3 boxCentre, engine::Vector3 boxHalfExtents);
  /// The placement pose's ids of the objects the box (local to the placement) overlaps. Objects of kind 5 are
  /// skipped when asked; a filter may refuse ids. When fewer than half the id-bearing colliders were kept
  /// the list is cleared.
  using OverlapFilter = std::function<bool(engine::Collider&, ecs::PackedId)>;
  void CollectOverlaps(engine::Vector3 boxCentre, engine::Vector3 boxExtents, bool skipKind5,
                       const OverlapFilter& filter = {});
  /// The target of the item's operation, when there is one, becomes the recall target and recall starts;
  /// refused while a placement of the tool still runs (the hands are not free for it).
  virtual void RequestRecall();
  /// A placement runs: the state machine is in its place start, place or place end step.
  bool IsPlacing() const;
  /// Action 22 (place) and 23 (recall) with their timing pairs, played and reported.
  virtual void PlayPlaceAction();
  virtual void PlayRecallAction();
  /// One action told twice: played on the character and reported (193).
  void PlayToolAction(uint8_t action, engine::Vector2 timing);
  void ShowPlacementHint(bool valid);
  /// Message 360 for the item's slot with the pose.
  void SendDeployRequest(const LerpData& pose);
  /// The pending pose, cleared, with the state height of the motion state, blended and sent.
  void SendPose();
  virtual void SendPoseFromRecord() { SendPose(); }
  void EnterAbort();
  /// Blends every present target of the pose, in the record's field order, over the duration.
  static void ApplyLerpData(CharacterCommander& commander, const LerpData& pose, float duration);

  world::PoseRecord& GetPreviewPose() { return previewPose_; }
  world::PoseRecord& GetPlacementPose() { return placementPose_; }
  std::vector<ecs::PackedId>& GetPlacementIds() { return placementIds_; }
  std::pair<const void*, const void*>& Pair() { return pair_; }
  std::array<float, 4>& ExtraRotation() { return extraRotation_; }
  /// The server's relay of a take-back of this item's object: its use given back, counted here and for the battle.
  void OnReleased() override;
  int ReleasesHeard() const { return releasesHeard_; }
  static int TotalReleasesHeard();
  /// Placements given up before the tool went down (no free spot, or the hands went away), for the battle.
  static int TotalCancels();
  std::optional<ecs::PackedId> GetRecallTargetId() const { return recallTargetId_; }
  void SetRecallTargetId(std::optional<ecs::PackedId> id) { recallTargetId_ = id; }
  bool IsPlaceCommitted() const { return placeCommitted_; }
  void SetPlaceCommitted(bool on) { placeCommitted_ = on; }
  bool IsPlacementTaken() const { return placementTaken_; }
  void SetPlacementTaken(bool on) { placementTaken_ = on; }
  bool IsCancelledByInput() const { return cancelledByInput_; }
  void SetCancelledByInput(bool on) { cancelledByInput_ = on; }
  LerpData GetPendingLerpData() const { return pending_; }
  void SetPendingLerpData(const LerpData& pose) { pending_ = pose; }
  /// The state height the deploy requests carry for the character's motion state (the pose's "velocity" target).
  float GetStateHeightOfMotionState() const;

  // ---- slots ----
  ActionState* GetIdleState() const { return GetDefaultState(); }
  ActionState* GetPlaceStartState() const { return placeStart_; }
  ActionState* GetPlaceState() const { return place_; }
  ActionState* GetPlaceEndState() const { return placeEnd_; }
  ActionState* GetCancelState() const { return cancel_; }
  ActionState* GetRecallStartState() const { return recallStart_; }
  ActionState* GetRecallState() const { return recall_; }
  ActionState* GetRecallEndState() const { return recallEnd_; }
  ActionState* GetAbortState() const { return abort_; }

  // ---- hooks ----
  virtual int32_t ObjectKind() const { return 0; }
  virtual battle::IWorldObject* SpawnObject() { return SpawnPlacedObject(); }
  virtual ecs::PackedId NewObjectId() { return MakeObjectId(); }
  virtual void UpdatePlacement() {}
  virtual bool IsPlacementValid() { return false; }
  /// The held state allows use, and the item may be used now.
  virtual bool CanDeploy();
  virtual bool CanKeepPlacing() { return true; }
  /// Event 33, then the preview model at the preview pose, shown or hidden.
  virtual void ShowPreview(bool shown);
  /// The placed-object preview at the given pose, else at the placement pose.
  virtual void ShowPlacedPreview(bool shown, std::optional<engine::Vector3> position = std::nullopt,
                                 std::optional<engine::Quaternion> rotation = std::nullopt);
  /// (duration, speed factor) of the recall and the place actions; their products are the times.
  virtual engine::Vector2 RecallActionTiming() const { return {0, 1}; }
  virtual engine::Vector2 PlaceActionTiming() const { return {0, 1}; }
  float GetPlaceTime() const;
  float GetRecallTime() const;
  /// The character back to its stance over the duration (nothing here).
  virtual void RestoreStance(float duration) { (void)duration; }
  virtual float PlaceDelay() const { return 0; }
  virtual float PlaceStanceMark() const { return 0; }
  virtual float PlaceObjectMark() const { return 1; }
  virtual float RecallMark() const { return 0.5f; }
  /// The place time less the stance mark, plus 0.01 s.
  virtual float StanceRestoreTime() const { return GetPlaceTime() - PlaceStanceMark() + 0.01f; }
  virtual void OnRecallTarget(battle::IWorldObject& object) { (void)object; }
  virtual void OnRecallEnd() {}
  /// Message 366 for the recall target; nothing without one.
  virtual void SendRecall();
  virtual int32_t ValidHintId() const;
  virtual int32_t InvalidHintId() const;
  virtual void OnPlaceMark() {}

 protected:
  ActionState* placeStart_ = nullptr;
  ActionState* place_ = nullptr;
  ActionState* placeEnd_ = nullptr;
  ActionState* cancel_ = nullptr;
  ActionState* recallStart_ = nullptr;
  ActionState* recall_ = nullptr;
  ActionState* recallEnd_ = nullptr;
  ActionState* abort_ = nullptr;
  ActionState* parameterState_ = nullptr;

 private:
  void OnOperationCompleted();
  /// The placement pose's ids of the objects the placement-local box overlaps on the layers, those the
  /// filter accepts; cleared when fewer than half the counted id-bearing colliders were kept.
  void GatherPlacementIds(engine::Vector3 boxCentre, engine::Vector3 boxExtents, int32_t layerMask,
                          const OverlapFilter& accept, bool repeatsCountOnce);
  bool UsePressed() const { return GetStateFlag(0) == 1; }
  bool UseWhenValid(bool refresh);
  bool AimTick();

  std::map<const void*, const void*> entries_;
  world::PoseRecord previewPose_;
  world::PoseRecord placementPose_;
  std::vector<ecs::PackedId> placementIds_;
  std::pair<const void*, const void*> pair_{};
  std::array<float, 4> extraRotation_{};
  std::optional<ecs::PackedId> recallTargetId_;
  int releasesHeard_ = 0;
  bool placeCommitted_ = false;
  bool placementTaken_ = false;
  bool cancelledByInput_ = false;
  LerpData pending_;
  TimedOperation* operation_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<engine::Ref<engine::Collider>> hits_;
};

/// 463 kind 2 with the one flag value: 1 as a pose starts, 0 as it ends.
void SendDeployPoseFlag(int flag);
/// The step's main timer of the given length with its progress on the agent's display.
BattleTimer* StartToolProgress(BattleTimer*& timer, LocalCharacterAgent* agent, const Equipment& item, float seconds);

// ---- the states ----

/// Blends the state's own pose onto the character: 463 kind 2 [1], the pose hooks, the deploy request; then
/// every present target over the blend duration and a character timer of that length.
class DeployableToolPoseState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnExit() override;
  LerpData& GetPose() { return pose_; }

 protected:
  DeployableToolController* Tool() const;
  virtual float BlendDuration() { return 0.2f; }
  /// The blend duration of the current entry (asked once, as the state is entered).
  float GetBlendDuration() const { return blendDuration_; }
  virtual void PreparePose(float duration);
  virtual void ApplyPose(float duration);
  virtual void AfterPose() {}
  /// The state's pose hooks: the first fills the state's own record, the second the rest.
  virtual void FillPose(LerpData& own) { (void)own; }
  virtual void FillPoseMore(LerpData& pose) { (void)pose; }
  /// Done when the state is still current (a timer outliving the state does nothing).
  void DoneIfCurrent(uint32_t entry);
  uint32_t entry_ = 0;
  float blendDuration_ = 0;
  LerpData pose_;
};

/// Place step 1: the preview pose becomes the placement pose, once.
class DeployableToolPlaceStartState : public DeployableToolPoseState {
 protected:
  void PreparePose(float duration) override;
  void AfterPose() override;
};

/// Recall step 1: a timed switch to the item, the recall target told and its placed preview shown.
class DeployableToolRecallStartState : public DeployableToolPoseState {
 public:
  void OnUpdate() override;
  void OnExit() override;

 protected:
  float BlendDuration() override;
  void PreparePose(float duration) override;
  void ApplyPose(float duration) override;
  void AfterPose() override;
  battle::IWorldObject* Target() const;
  BattleTimer* switchTimer_ = nullptr;
};

/// Takes the tool out, then refreshes the placement and the aim blend.
class DeployableToolDrawState : public EquipState {
 public:
  void OnEnter(ActionState* previous) override;
};

/// Aiming: the preview shown while the placement is valid; hidden on leaving.
class DeployableToolAimState : public SimpleActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnExit() override;
};

/// Place step 2: the place time with progress, the stance mark, the object mark (the object is made there) and a
/// delayed step for the item model; left early, the pose goes back and nothing is made.
class DeployableToolPlaceState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  bool IsFinished() const { return finished_; }

 protected:
  DeployableToolController* Tool() const;
  IPlacingModel* PlacingModel() const;
  bool finished_ = false;
  BattleTimer* timer_ = nullptr;
  BattleTimer* stanceMark_ = nullptr;
  BattleTimer* objectMark_ = nullptr;
  int delayed_ = 0;
};

/// Place step 3: 463 kind 2 [0], then done (idle first) and the hands back to the slot item.
class DeployableToolPlaceEndState : public ConfirmStateB {
 public:
  void BeforeDone() override;
};

/// Abandons the placement: the placed preview hidden when one was taken, the hands back, the pose sent.
class DeployableToolCancelState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
};

/// Recall step 2: the recall time with progress, the recall request at its mark, the stance back over its last tenth.
class DeployableToolRecallState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  bool GetRecallMarkFlag() const { return recallMark_; }
  void SetRecallMarkFlag(bool on) { recallMark_ = on; }

 protected:
  DeployableToolController* Tool() const;
  bool recallMark_ = true;
  BattleTimer* timer_ = nullptr;
  BattleTimer* lateMark_ = nullptr;
  BattleTimer* requestMark_ = nullptr;
};

/// Done at once, then the hands back to the slot item (the recall end and the abort).
class DeployableToolFinishState : public ConfirmStateB {};

/// A slot that starts nothing: entering it goes straight back to idle (a tool without that step).
class DeployableToolSkipState final : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
};

}  // namespace kestrel::character
