/*
 * Builds the record of a character in battle from its agent and answers questions about it
 * afterwards. Identity values are copied from the spawn record, position, item and state are read
 * from the character at each call, and the remaining answers come from an agent. Character and
 * agent are borrowed raw pointers, so they must be replaced or cleared through SetCharacter and
 * SetAgent before they go away; a record that follows the local agent looks it up anew each time.
 */
#include "battle/ParticipantInfo.h"

#include <stdexcept>

#include "battle/BattleContext.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {

const ParticipantInfo::Factory& ParticipantInfo::GetFactory() {
  static const Factory factory = [](IBattleAgent* agent) { return FromAgent(agent); };
  return factory;
}

uint64_t ParticipantInfo::ComposeObjectId(uint32_t characterId) {
  return PackedIdUtil::ComposeKindOwner(kCharacterKind, characterId);
}

// The checks come before the record is made, so a record returned here starts with both a
// character and an agent. Each lookup passes a null on to the next, and the log names the first
// thing missing: an agent without a character is reported for the character, not for the spawn
// record that is absent with it.
std::shared_ptr<ParticipantInfo> ParticipantInfo::FromAgent(IBattleAgent* agent) {
  IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
  const CharacterSpawnInfo* spawn = character ? character->GetSpawnInfo() : nullptr;
  auto* queries = dynamic_cast<IParticipantQueries*>(agent);
  if (!spawn || !queries) {
    Log::Error(std::string("ParticipantInfo: an agent without ") +
               (!character ? "character" : !spawn ? "spawn record" : "participant queries") + " gets no record");
    return nullptr;
  }
  auto record = std::make_shared<ParticipantInfo>(queries);
  record->objectId_ = ComposeObjectId(spawn->GetCharacterId());
  record->displayName_ = spawn->GetDisplayName();
  record->teamId_ = spawn->GetTeamId();
  record->configId_ = spawn->GetConfigId();
  record->playerUid_ = static_cast<int32_t>(spawn->GetPlayerUid());
  record->character_ = character;
  return record;
}

bool ParticipantInfo::IsDead() const { return character_ && character_->IsDead(); }

engine::Vector3 ParticipantInfo::GetPosition() const { return character_ ? character_->GetPosition() : engine::Vector3(); }

engine::Vector3 ParticipantInfo::GetMarkerPoint() const {
  return character_ ? character_->GetMarkerPoint() : engine::Vector3();
}

// Without a character this is the unrotated forward axis rather than zero, so callers still get a
// usable direction.
engine::Vector3 ParticipantInfo::GetForward() const {
  return character_ ? character_->GetRotation() * engine::Vector3(0, 0, 1) : engine::Vector3(0, 0, 1);
}

bool ParticipantInfo::HasCurrentItem() const { return character_ && character_->HasCurrentItem(); }

int32_t ParticipantInfo::GetCurrentItem() const {
  if (!HasCurrentItem()) throw std::logic_error("ParticipantInfo: the character holds no item");
  auto table = config::ConfigTables::GetEquipmentTable();
  const config::EquipmentRow* row = table ? table->GetRow(character_->GetCurrentEquipmentId()) : nullptr;
  // A missing table ends up here too, as a missing row. HasCurrentItem does not look at the table,
  // so a true answer from it does not rule this error out.
  if (!row) throw std::logic_error("ParticipantInfo: the current item has no equipment row");
  return row->GetSlotId();
}

engine::Ref<engine::GameObject> ParticipantInfo::GetLinkedViewObject() const {
  const ISceneItem* item = character_ ? character_->GetLinkedItem() : nullptr;
  return item ? item->GetViewObject() : engine::Ref<engine::GameObject>();
}

bool ParticipantInfo::IsBlocked() const { return character_ && character_->IsBlocked(); }
bool ParticipantInfo::HasPhaseItem() const { return character_ && character_->HasPhaseItem(); }
int32_t ParticipantInfo::GetStateValue() const { return character_ ? character_->GetStateValue() : 0; }
int32_t ParticipantInfo::GetSpawnConfigId() const { return character_ ? character_->GetSpawnConfigId() : 0; }

IBattleAgent* ParticipantInfo::GetLocalAgent() const {
  BattleContext* context = ActiveBattle::GetContext();
  IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  // Without the test of character_, a record that has no character would match a local agent that
  // has none either, since both pointers are null.
  return character_ && local && local->GetCharacter() == character_ ? local : nullptr;
}

IParticipantQueries* ParticipantInfo::GetAgent() const {
  // The cast gives null both for no local agent and for one without participant queries, so a
  // following record can have an agent at one call and none at the next.
  return followsLocalAgent_ ? dynamic_cast<IParticipantQueries*>(GetLocalAgent()) : agent_;
}

const IParticipantQueries& ParticipantInfo::Agent() const {
  IParticipantQueries* agent = GetAgent();
  if (!agent) throw std::logic_error("ParticipantInfo: the record has no agent");
  return *agent;
}

engine::Vector3 ParticipantInfo::GetHeadPoint() const {
  // Raised along y only: a point of (4, 1, 6) and a height of 2 give (4, 3, 6).
  return Agent().Query6() + engine::Vector3(0, settings::BattleSettings::GetInstance().ParticipantHeadHeight, 0);
}

}  // namespace kestrel::battle
