#include "character/local_agent/LocalCharacterAgent.h"

#include "battle/commands/CommandCenter.h"
#include "character/core/Equipment.h"
#include "core/Log.h"

namespace kestrel::character {

void LocalCharacterAgent::SetMode(int32_t mode) {
  if (mode == mode_) return;
  mode_ = mode;
  ModeChanged.Raise();
}

bool LocalCharacterAgent::Equip(int32_t itemConfigId) {
  Character* c = GetCharacter();
  if (!c) return false;
  for (Equipment* item : {c->GetFixedEquipment3(), c->GetFixedEquipment4(), c->GetFixedEquipment5()}) {
    if (item && item->GetItemConfigId() == itemConfigId) {
      battle::CommandCenter::SetActiveItemId(c, item->GetSlotId());
      return true;
    }
  }
  Log::ErrorFormat("LocalCharacterAgent: no fixed item {0} to equip", itemConfigId);
  return false;
}

}  // namespace kestrel::character
