/*
 * Flattens a battle character into plain ids and a name, so the finished entry holds no pointer to
 * the character or its config rows.
 */
#include "world/ShowcaseEntry.h"

#include "battle/BattleContext.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"

namespace kestrel::world {

namespace {
int ItemIdOf(const character::Equipment* item) {
  const config::ItemRow* row = item ? item->GetItemRow() : nullptr;
  return row ? row->GetId() : 0;
}
}  // namespace

ShowcaseEntry ShowcaseEntry::FromCharacter(const battle::IBattleCharacter* character, int64_t uid) {
  ShowcaseEntry entry;
  entry.value = uid;
  // A null character leaves info null, and the dynamic_cast below then yields null too, so the
  // entry keeps its defaults beside the uid.
  const battle::CharacterSpawnInfo* info = character ? character->GetSpawnInfo() : nullptr;
  if (info) {
    entry.displayName = info->GetDisplayName();
    entry.configId = info->GetConfigId();
    if (const config::CharacterRow* row = info->GetCharacterRow()) entry.bodyId = row->GetColumn0();
    if (const config::SkinSetRow* set = info->GetSkinSetRow()) entry.skinSetId = set->GetColumn0();
    if (const config::SkinRow* skin = info->GetSkinRow()) entry.skinValueA = skin->GetColumn0();
    if (const config::SkinRowB* skin = info->GetSkinRowB()) entry.skinValueB = skin->GetColumn0();
  }
  // Loadout items come from the concrete Character, not the interface; any other IBattleCharacter
  // keeps both item ids at 0.
  if (const auto* body = dynamic_cast<const character::Character*>(character)) {
    entry.itemIdA = ItemIdOf(body->GetLoadoutEquipment1());
    entry.itemIdB = ItemIdOf(body->GetLoadoutEquipment2());
  }
  return entry;
}

}  // namespace kestrel::world
