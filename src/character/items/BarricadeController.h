#pragma once
// The board item and its linked breaker. The board keeps the operable
// openings whose triggers the character stands in, picks the first it can
// reach, offers it (an event, a hint, the action button), and runs the
// operate state: the character blends to the opening's operate point for its
// side, plays the action of the opening's kind, the effect at the kind's
// mark, and at the end the opening's stage is set. The breaker is made and
// owned by the board controller; while an opening can be broken, the action
// button hands it over and the breaker runs its own timed operation on it.
// Main thread only.

#include <any>
#include <memory>
#include <utility>
#include <vector>

#include "character/core/ConfirmedOnRelease.h"
#include "character/items/ItemButtonRequest.h"
#include "character/items/OperableToolController.h"
#include "engine/Quaternion.h"

namespace kestrel::engine {
class GameObject;
}
namespace kestrel::settings {
class ToolAssetC;
class ToolAssetG;
}  // namespace kestrel::settings

namespace kestrel::character {

class OperableTarget;
class BarricadeBreakerController;

/// The hints the search leaves pending: an opening out of reach, none at all.
constexpr int32_t kOutOfReachHint = 39;
constexpr int32_t kNoTargetHint = 10101;
/// The game events (bool) of an opening found or lost, and of the wall item's target (EventIds entries 62, 61).
constexpr int kBoardTargetShownEvent = 40035;
constexpr int kInteractTargetShownEvent = 40034;

/// The eye point, position and aim direction of the agent's character (zero without one).
struct OperatorPose {
  engine::Vector3 position;
  engine::Vector3 eye;
  engine::Vector3 aim;
};
OperatorPose PoseOf(const LocalCharacterAgent* agent);

/// Keeps the action button raised while the breaker has an opening (column 40 of the linked item).
using OperateButtonRequest = ItemButtonRequest;

class BarricadeController : public OperableToolController, public IConfirmedOnRelease {
 public:
  BarricadeController(LocalCharacterAgent& owner, Equipment& item);
  ~BarricadeController() override;

  BarricadeItem& GetItem() const { return dynamic_cast<BarricadeItem&>(item_); }
  /// The breaker (none when the item has no linked item).
  BarricadeBreakerController* GetLinkedController() const { return linked_.get(); }
  const settings::ToolAssetC* GetConfig() const;

  /// Stowed id 0, equip (column 3), ready (column 2), operate (column 8), draw (column 4); then the base.
  void SetupStates() override;
  /// The base set-up, then the breaker's set-up and its second set-up pass.
  void Setup() override;
  /// The base reset, then the hint hidden.
  void ResetFlags() override;
  /// The states' frame, then the look tests of the item's button (the opening's look point 0.75 higher) and
  /// of the breaker's button (the breaker's opening; none without one).
  void UpdateStates() override;
  /// The breaker is released with the board (the agent releases only the controllers it holds).
  void Release() override;
  /// A game object or its collider (pointers) entered or left.
  void OnTriggerEnter(const std::any& component) override;
  void OnTriggerExit(const std::any& component) override;
  /// An object already kept, or without a target component, is ignored.
  void OnTargetEnter(engine::GameObject* object);
  void OnTargetExit(engine::GameObject* object);
  size_t GetNearbyCount() const { return nearby_.size(); }
  /// Item row column 36.
  int32_t GetOperationId() const;

  /// The first opening that accepts and whose operate point the capsule reaches; the pending hint
  /// says why none did.
  bool FindTarget();
  /// As FindTarget for the breaker, with a capsule of 0.6 the radius; only while the breaker can be used.
  void FindLinkedTarget();
  OperableTarget* GetTarget() const { return target_; }
  void ClearTarget() { target_ = nullptr; }
  /// Raises or lowers the action button, then keeps the opening.
  void SetLinkedTarget(OperableTarget* target);
  OperableTarget* GetLinkedTarget() const { return linkedTarget_; }
  /// With an opening for the breaker and the button pressed: the breaker takes it over.
  void PollOperateButton();
  /// Blend, action, the board's times, mark and effect of a kind 0 to 3 (false, logged, for another).
  struct KindPlay {
    int32_t mode = 0;
    uint8_t action = 0;
    float time = 0;
    float mark = 0;
    int32_t effect = 0;
  };
  bool GetKindPlay(int32_t kind, KindPlay& out) const;
  /// Finish: the item inactive, back to the slot item, the state report.
  void Finish(int32_t mode);
  OperateButtonRequest* GetOperateRequest() const { return request_.get(); }

 private:
  OperableTarget* Search(float radiusScale, bool linked, bool setHints);

  std::vector<std::pair<engine::GameObject*, OperableTarget*>> nearby_;
  OperableTarget* target_ = nullptr;
  OperableTarget* linkedTarget_ = nullptr;
  std::unique_ptr<BarricadeBreakerController> linked_;
  std::unique_ptr<OperateButtonRequest> request_;
};

class BarricadeStowedState final : public OperableToolStowedState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  bool IsShown() const { return shown_; }

 private:
  bool shown_ = false;
};

class BarricadeReadyState final : public SimpleActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
};

class BarricadeEquipState final : public EquipState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;

 protected:
  void OnEquipped() override;
};

class BarricadeDrawState final : public DrawState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
};

class BarricadeOperateState final : public OperableToolUseState {
 public:
  ~BarricadeOperateState() override;
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  float GetUseDuration() override { return play_.time; }
  std::string GetCaption() override;
  void OnUseComplete() override;
  bool GetSide() const { return side_; }
  /// How often, in this process, a build ran to its end, and how often the slot's change or a busy slot
  /// stopped it first.
  struct Tally {
    int completed = 0;
    int stopped = 0;
  };
  static const Tally& GetTally();

 private:
  void Cancel();
  BarricadeController* Board() const { return static_cast<BarricadeController*>(GetController()); }

  OperableTarget* target_ = nullptr;
  BarricadeController::KindPlay play_;
  bool side_ = false;
  int32_t stage_ = 0;
  bool cancelled_ = false;
  BattleTimer* markTimer_ = nullptr;
};

class BarricadeBreakerController : public OperableToolController {
 public:
  using OperableToolController::OperableToolController;
  BarricadeBreakerItem& GetItem() const { return dynamic_cast<BarricadeBreakerItem&>(*GetToolItem()); }
  const settings::ToolAssetG* GetConfig() const;
  /// Operate (column 10), idle id 0; then the base.
  void SetupStates() override;
  /// Keeps the opening, no lean, and switches the hands to the breaker into the operate state.
  void StartOperate(OperableTarget* target);
  /// During the hand switch: the cancel flag reaches the controller in use as input 11.
  void PollSwitchCancel();
  /// The breaker came into the hands at once (not by the switch): with an opening kept and no
  /// operation running, the operate state is entered.
  void OnEquipApplied() override;
  OperableTarget* GetTarget() const { return target_; }
  /// Back to the slot item and the state report.
  void Finish();

 private:
  OperableTarget* target_ = nullptr;
};

class BarricadeBreakerOperateState final : public OperableToolUseState {
 public:
  ~BarricadeBreakerOperateState() override;
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  float GetUseDuration() override;
  std::string GetCaption() override;
  void OnUseComplete() override;

 private:
  BarricadeBreakerController* Breaker() const { return static_cast<BarricadeBreakerController*>(GetController()); }
  void Cancel();
  BattleTimer* markTimer_ = nullptr;
};

}  // namespace kestrel::character
