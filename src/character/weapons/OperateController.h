#pragma once
// Operating a mounted gun: the controller of the character's operate item finds
// an operable object in front of the character, offers the operate button,
// walks the character on, sends the operate requests and fires the gun through
// a mounted weapon controller around the object's weapon item. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "character/RequestChannelSet.h"
#include "character/core/ActionState.h"
#include "character/core/EquipmentController.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {
class BattleContext;
class ITrackedObject;
}  // namespace kestrel::battle

namespace kestrel::character {

class BattleTimer;
class IOperableObject;
class MountedWeaponController;
class OperateController;
class OperatorItem;

/// A button on the agent's action channel: the key's major part is its operation row's value (cut to 16
/// bits), the minor part the look test's distance; without a row the key stays the largest.
class GunButtonRequest : public ILookTargetRequester {
 public:
  virtual int32_t GetOperationId() const = 0;
  /// Sets the input state's one-frame flag the button stands for.
  virtual void Press() = 0;
  OrderKey GetOrderKey() const override { return GetPriority(); }
  OrderKey GetPriority() const;
  void SetPriorityMinor(int32_t minor) override { minor_ = minor; }

 private:
  int32_t minor_ = OrderKey::MaxValue().Minor;
};

class GunOperateButton final : public GunButtonRequest {
 public:
  static constexpr int32_t kOperationId = 19007;
  int32_t GetOperationId() const override { return kOperationId; }
  void Press() override;
};

class GunLeaveButton final : public GunButtonRequest {
 public:
  static constexpr int32_t kOperationId = 19008;
  int32_t GetOperationId() const override { return kOperationId; }
  void Press() override;
};

/// Offers the operate button for the first operable object that passes the tests; a press walks on.
class OperateIdleState final : public ActionState {
 public:
  void OnUpdate() override;
  /// Forgets the last target (the walk-on's) and the button's distance.
  void ResetState() override;
};

/// The walk onto the operate point: 400 at once, 404 when the timed switch ends, then operating.
class OperateEnterState final : public ActionState {
 public:
  static constexpr int32_t kFailedEvent = 23;
  IOperableObject* target = nullptr;
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  void HandleInput(int32_t code, const std::any& argument) override;
  /// The timed switch finished: 404, then operating.
  void FinishEntering();

 private:
  BattleTimer* timer_ = nullptr;
  ecs::PackedId targetId_;
};

/// On the gun: input goes to the mounted weapon; leave asks the server (402), whose answer is event 24.
/// The seat blend runs from the entry; the leave button is offered once it ends.
class OperatingState final : public ActionState {
 public:
  static constexpr int32_t kLeftEvent = 24;
  static constexpr int32_t kFailedEvent = 23;
  ecs::PackedId targetId;
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  void HandleInput(int32_t code, const std::any& argument) override;
  /// Seated: the blend rule (column 5, negated; an overriding state's answer when there is one) and the leave
  /// button.
  void OnSeated();
  bool IsBlending() const { return blending_; }
  /// The seat blend's length: the item's draw time times its rate, less one frame at 30 per second.
  float GetSeatDelay() const { return seatDelay_; }
  /// No interrupting while still blending onto the gun.
  bool GetRule20() const override { return !blending_ && ActionState::GetRule20(); }

 private:
  bool blending_ = true;
  float seatDelay_ = 0;
};

/// The controller of the operate item: it hears the battle's operable objects as they come and go, and
/// links a mounted weapon controller around the weapon of the object the item points at.
class OperateController final : public EquipmentController {
 public:
  /// The item must be an operate item (std::bad_cast otherwise).
  OperateController(LocalCharacterAgent& owner, Equipment& item);
  ~OperateController() override;

  void SetupStates() override;
  /// The subscriptions undone, the mounted weapon put away, then the base.
  void Release() override;

  /// The item as the operate item; std::bad_cast for another class.
  OperatorItem& GetOperatorItem() const;

  /// Operable objects are kept by key (the object's packed id); other objects are ignored.
  void AddCandidate(battle::ITrackedObject* object);
  void RemoveCandidate(ecs::PackedId key);
  const std::map<ecs::PackedId, IOperableObject*>& GetCandidates() const { return candidates_; }

  /// The first candidate in key order whose weapon nobody has taken, that the character stands behind,
  /// sees, reaches and has room to stand at; none while the held item takes no interaction.
  IOperableObject* FindOperable() const;

  /// Puts the linked mounted weapon away and, when the item's object has a mounted weapon, links a new
  /// one around it (run whenever the item's object changes).
  void RefreshMountedWeapon();
  MountedWeaponController* GetMountedWeapon() const { return mountedWeapon_.get(); }
  /// Takes the controller as the linked one (the one it replaces is dropped without being put away).
  void SetMountedWeapon(std::unique_ptr<MountedWeaponController> weapon);

  void OnActivated() override;
  void OnDeactivated() override;
  /// The mounted weapon's answer; 0 without one.
  int32_t GetAimFlag() override;

  GunOperateButton& GetOperateButton() { return operateButton_; }
  GunLeaveButton& GetLeaveButton() { return leaveButton_; }
  OperateEnterState* GetEnterState() const { return enterState_; }
  OperatingState* GetOperatingState() const { return operatingState_; }
  OperateIdleState* GetIdleState() const { return idleState_; }

 private:
  OperateEnterState* enterState_ = nullptr;
  OperatingState* operatingState_ = nullptr;
  OperateIdleState* idleState_ = nullptr;
  void Unsubscribe();
  battle::BattleContext* context_ = nullptr;
  bool listening_ = false;
  std::unique_ptr<MountedWeaponController> mountedWeapon_;
  std::map<ecs::PackedId, IOperableObject*> candidates_;
  /// Objects already reported as having no handler.
  mutable std::set<ecs::PackedId> noHandlerLogged_;
  GunOperateButton operateButton_;
  GunLeaveButton leaveButton_;
};

}  // namespace kestrel::character
