#pragma once
// Item controllers with little behaviour of their own: the toxin-removal
// ability (a stowed/active toggle its button drives), the controller that
// keeps an item's link to a scene object valid, the retrievable thrown
// sensor device, a controller that adds nothing, and a stowed-weapon variant
// that answers one query differently. Main thread only.

#include "character/core/DespawnSubscription.h"
#include "character/items/StandardStates.h"
#include "character/items/ThrownDeviceController.h"
#include "character/weapons/StowedItemController.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {
class BattleContext;
}

namespace kestrel::character {

/// Input 12 in the stowed state makes the item active; the removal button makes the stowed state current
/// again when the removal ends.
class RemoveToxinController : public EquipmentController {
 public:
  /// The column of both states' action-state row.
  static constexpr int kStateColumn = 7;
  /// The active state, then the stowed (idle) state, both from column 7.
  RemoveToxinController(LocalCharacterAgent& owner, Equipment& item);
  ActionState* GetActiveState() const { return activeState_; }
  ActionState* GetStowedState() const { return GetDefaultState(); }

 private:
  ActionState* activeState_ = nullptr;
};

/// Only sets the item active: the owner is not told of the state and no entered event fires.
class RemoveToxinActiveState final : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
};

/// The stowed base entry, then the item inactive; input 12 enters the active state.
class RemoveToxinStowedState final : public TimedActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void HandleInput(int32_t code, const std::any& argument) override;
};

/// Clears the item's link when the battle context reports the linked object gone, in hand or not.
class LinkedObjectController : public EquipmentController {
 public:
  LinkedObjectController(LocalCharacterAgent& owner, Equipment& item);
  void Release() override;
  void OnObjectEvent(ecs::PackedId id);

 private:
  DespawnSubscription despawns_;
};

/// A thrown sensor: its devices are of kind 37, its reach is the retrieve block of the settings, and the
/// released object is of kind 33. Its requests are the thrown devices' own (366, the action report, 200).
class SensorDeviceController : public ThrownDeviceController {
 public:
  static constexpr int32_t kDeviceKind = 37;
  static constexpr int32_t kLaunchedKind = 33;

  using ThrownDeviceController::ThrownDeviceController;
  int32_t GetObjectKind() const override { return kDeviceKind; }
  float GetReachDistance() const override;
  float GetAimLineDistance() const override;
  engine::Bounds GetTargetBounds() const override;
  float GetEdgeAngle() const override;
  /// Equip and ready to the throw on a release (flag 0); throw, after-throw, idle; equip to ready.
  void SetupTransitions() override;
  void OnRelease() override;
};

/// The controller row's states and nothing more.
class BasicItemController final : public EquipmentController {
 public:
  using EquipmentController::EquipmentController;
};

/// A stowed weapon that always uses the alternate value.
class HeldWeaponVariantController final : public StowedItemController {
 public:
  using StowedItemController::StowedItemController;
  bool UsesAlternateValue() override { return true; }
};

}  // namespace kestrel::character
