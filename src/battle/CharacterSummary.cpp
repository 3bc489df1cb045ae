/*
 * Builds a summary of one character that mixes values fixed at creation with live reads. Create
 * copies the ids and links the local agent; the getters below then ask the character on each call,
 * without a null test, so it must still exist when they run.
 */
#include "battle/CharacterSummary.h"

#include <stdexcept>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"

namespace kestrel::battle {

std::shared_ptr<CharacterSummary> CharacterSummary::Create(IBattleCharacter* character) {
  if (!character) return nullptr;
  std::shared_ptr<CharacterSummary> s(new CharacterSummary());
  s->id_ = character->GetCharacterId();
  // Fixed here, whereas GetTeamId asks the character again, so the two differ if the team changes
  // later.
  s->secondValue_ = character->GetTeamId();
  s->key_ = character->GetPackedId();
  s->valid_ = true;
  s->character_ = character;
  BattleContext* context = ActiveBattle::GetContext();
  IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  // Decided once: for a character the local agent does not hold now, or without a context,
  // IsLocalAgentLive stays false.
  if (local && local->GetCharacter() == character) s->localAgent_ = local;
  return s;
}

engine::Vector3 CharacterSummary::GetPosition() const { return character_->GetPosition(); }

engine::Vector3 CharacterSummary::GetForward() const {
  return character_->GetRotation() * engine::Vector3(0, 0, 1);
}

bool CharacterSummary::HasCurrentItem() const { return character_->HasCurrentItem(); }

// Answers the slot id from the equipment row, not the equipment id. Test HasCurrentItem first, as
// empty hands throw.
int32_t CharacterSummary::GetCurrentItem() const {
  if (!character_->HasCurrentItem()) throw std::logic_error("CharacterSummary: the character holds no item");
  auto table = config::ConfigTables::GetEquipmentTable();
  const config::EquipmentRow* row = table ? table->GetRow(character_->GetCurrentEquipmentId()) : nullptr;
  // A missing table ends here too, since row is then null.
  if (!row) throw std::logic_error("CharacterSummary: the current item has no equipment row");
  return row->GetSlotId();
}

bool CharacterSummary::IsDead() const { return character_->IsDead(); }

float CharacterSummary::GetLinkedViewValue() const {
  const ISceneItem* item = character_->GetLinkedItem();
  // Zero can mean no linked item or an item whose value is zero.
  return item ? item->GetViewValue() : 0.0f;
}

engine::Ref<engine::GameObject> CharacterSummary::GetLinkedViewObject() const {
  const ISceneItem* item = character_->GetLinkedItem();
  return item ? item->GetViewObject() : engine::Ref<engine::GameObject>();
}

bool CharacterSummary::IsBlocked() const { return character_->IsBlocked(); }
bool CharacterSummary::HasPhaseItem() const { return character_->HasPhaseItem(); }
int32_t CharacterSummary::GetStateValue() const { return character_->GetStateValue(); }
int CharacterSummary::GetTeamId() const { return character_->GetTeamId(); }
int32_t CharacterSummary::GetSpawnConfigId() const { return character_->GetSpawnConfigId(); }
bool CharacterSummary::IsLocalAgentLive() const { return localAgent_ && localAgent_->IsLive(); }

}  // namespace kestrel::battle
