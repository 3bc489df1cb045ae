#pragma once
// The controllers of the character's built-in items: the body override item
// (config id 3), which takes and hands over the hands like any item, and the
// items of config ids 4 and 5, which are only held ready or stowed.
// Main thread only.

#include "character/core/EquipmentController.h"
#include "character/items/StandardStates.h"

namespace kestrel::character {

class BodyOverrideController final : public EquipmentController {
 public:
  using EquipmentController::EquipmentController;
  /// Equip (column 3), draw (column 4), ready (column 2) and the stowed state.
  void SetupStates() override;
};

class BuiltInItemReadyState final : public SimpleActionState {};

class BuiltInItemController final : public EquipmentController {
 public:
  using EquipmentController::EquipmentController;
  /// Ready (column 2) and the stowed state.
  void SetupStates() override;
  /// A built-in item offers no operation on the panel.
  int32_t SelectOperationId() override { return 0; }
};

}  // namespace kestrel::character
