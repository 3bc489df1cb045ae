#pragma once
// What the local agent's source files share: its settings group and the held
// controller's current state. Included by those files only.

#include "character/core/EquipmentController.h"
#include "settings/BattleSettings.h"

namespace kestrel::character::local_agent_detail {

inline const settings::BattleSettings::MovementGroup& Values() {
  return settings::BattleSettings::GetInstance().CharacterCore.Movement;
}

/// None without a held controller.
inline const ActionState* HeldStateOf(const EquipmentController* held) {
  return held ? const_cast<EquipmentController*>(held)->GetStateMachine().GetCurrent() : nullptr;
}

}  // namespace kestrel::character::local_agent_detail
