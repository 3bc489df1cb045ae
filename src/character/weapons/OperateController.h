#pragma once
// Operating a mounted gun: the controller of the character's operate item finds
// an operable object in front of the character, offers the operate button,
// walks the character on, sends the operate requests and fires the gun through
// a mounted weapon controller around the object's weapon item. Main thread only.

#include <cstdint>
#include <map>
#include <memory>

#include "character/RequestChannelSet.h"
#include "character/core/ActionState.h"
#include "character/core/EquipmentController.h"
#include "ecs/PackedId.h"

namespace kestrel::character {

class BattleTimer;
class IOperableObject;
class MountedWeaponController;
class OperateController;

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
};

/// On the gun: input goes to the mounted weapon; leave asks the server (402), whose answer is event 24.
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
  /// Until the seat blend is modelled the seat waits this long (the item's draw time times its rate, less
  /// one frame at 30 per second).
  float GetSeatDelay() const { return seatDelay_; }
  /// No interrupting while still blending onto the gun.
  bool GetRule20() const override { return !blending_ && ActionState::GetRule20(); }

 private:
  bool blending_ = true;
  float seatDelay_ = 0;
  BattleTimer* seatTimer_ = nullptr;
};

class OperateController final : public EquipmentController {
 public:
  OperateController(LocalCharacterAgent& owner, Equipment& item);
  ~OperateController() override;

  void SetupStates() override;
  void Release() override;

  /// Operable objects are kept by key (the object's packed id); other objects are ignored.
  void AddCandidate(ecs::PackedId key, IOperableObject* object);
  void RemoveCandidate(ecs::PackedId key);
  const std::map<ecs::PackedId, IOperableObject*>& GetCandidates() const { return candidates_; }

  /// The first candidate in key order the character faces, sees and has room to stand behind; none while
  /// the held item takes no interaction.
  IOperableObject* FindOperable() const;

  /// Puts the linked mounted weapon away and, for a handler, links a new one around it.
  void RefreshMountedWeapon(Equipment* handler);
  MountedWeaponController* GetMountedWeapon() const { return mountedWeapon_.get(); }

  void OnActivated() override;
  void OnDeactivated() override;

  GunOperateButton& GetOperateButton() { return operateButton_; }
  GunLeaveButton& GetLeaveButton() { return leaveButton_; }
  OperateEnterState* GetEnterState() const { return enterState_; }
  OperatingState* GetOperatingState() const { return operatingState_; }
  OperateIdleState* GetIdleState() const { return idleState_; }

 private:
  OperateEnterState* enterState_ = nullptr;
  OperatingState* operatingState_ = nullptr;
  OperateIdleState* idleState_ = nullptr;
  std::unique_ptr<MountedWeaponController> mountedWeapon_;
  std::map<ecs::PackedId, IOperableObject*> candidates_;
  GunOperateButton operateButton_;
  GunLeaveButton leaveButton_;
};

}  // namespace kestrel::character
