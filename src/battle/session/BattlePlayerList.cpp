/*
 * Keeps one entry per published participant and mirrors those still present into the context's
 * listener list as raw pointers. Fill builds the entries and stores their owner among the
 * context's systems; until then Leave and Join find no list and return false. Both only flip an
 * existing entry between gone and present, and Publish then rewrites the context's list. The
 * reader and the two counters are static, so they are shared by all battles and outlast a context.
 */
#include "battle/session/BattlePlayerList.h"

#include <algorithm>
#include <typeindex>

#include "battle/BattleContext.h"
#include "battle/ParticipantInfo.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "core/Log.h"

namespace kestrel::battle {

namespace {
ParticipantEntry::ValueReader& ValueReaderSlot() {
  static ParticipantEntry::ValueReader reader;
  return reader;
}
int& FilledSlot() {
  static int filled = 0;
  return filled;
}

int& LeftSlot() {
  static int left = 0;
  return left;
}
}  // namespace

int BattlePlayerList::LastFilled() { return FilledSlot(); }
int BattlePlayerList::LastLeft() { return LeftSlot(); }

void ParticipantEntry::SetValueReader(ValueReader reader) { ValueReaderSlot() = std::move(reader); }

ParticipantEntry::ParticipantEntry(std::shared_ptr<ParticipantInfo> record) : record_(std::move(record)) {}

// The record is shared, so whoever else holds it also sees the character and agent detached. The
// entry itself stays allocated.
void ParticipantEntry::MarkGone() {
  gone_ = true;
  record_->SetCharacter(nullptr);
  record_->SetAgent(nullptr);
}

void ParticipantEntry::Rejoin(IBattleCharacter* character, IParticipantQueries* agent) {
  gone_ = false;
  record_->SetCharacter(character);
  record_->SetAgent(agent);
}

ecs::PackedId ParticipantEntry::GetPackedId() const { return ecs::PackedId(record_->GetObjectId()); }
std::string ParticipantEntry::GetDisplayName() const { return record_->GetDisplayName(); }
int32_t ParticipantEntry::GetCharacterId() const { return record_->GetConfigId(); }
int32_t ParticipantEntry::GetSide() const { return record_->GetTeamId(); }
int64_t ParticipantEntry::GetUid() const { return record_->GetPlayerUid(); }
engine::Vector3 ParticipantEntry::GetPosition() const { return record_->GetMarkerPoint(); }

// Falls back to zeros when no reader is set or the record has no character, which is the case
// after MarkGone.
ParticipantEntry::Values ParticipantEntry::ReadValues() const {
  IBattleCharacter* character = record_->GetCharacter();
  if (!character || !ValueReaderSlot()) return {};
  return ValueReaderSlot()(*character);
}

std::pair<int32_t, int32_t> ParticipantEntry::GetValues() const {
  const Values v = ReadValues();
  return {v.first, v.second};
}

int32_t ParticipantEntry::GetValueMaximum() const { return ReadValues().maximum; }

// The gone test comes first, so a player who left while dead reads 0 and not 3.
int32_t ParticipantEntry::GetStateCode() const {
  return !gone_ && (record_->IsDead() || record_->IsBlocked()) ? 3 : 0;
}

BattlePlayerList& BattlePlayerList::Fill(BattleContext& context) {
  BattlePlayerList* list = Of(context);
  if (!list) {
    auto made = std::make_shared<BattlePlayerList>();
    list = made.get();
    context.AddSystem(typeid(BattlePlayerList), std::move(made));
  }
  // The context's list still points at the old entries until Publish runs below, and views may
  // hold them longer, so they are moved aside instead of freed.
  list->retired_.insert(list->retired_.end(), list->entries_.begin(), list->entries_.end());
  list->entries_.clear();
  for (const std::shared_ptr<ParticipantInfo>& record : context.GetPublishedParticipants()) {
    if (record) list->entries_.push_back(std::make_shared<ParticipantEntry>(record));
  }
  list->Publish(context);
  FilledSlot() = static_cast<int>(list->entries_.size());
  // Leave counts up and Join counts down from here: with 10 filled, two leaving and one returning,
  // LastFilled stays 10 and LastLeft is 1.
  LeftSlot() = 0;
  Log::Info("battle players: " + std::to_string(list->entries_.size()) + " in the battle's player list");
  return *list;
}

// The cast is unchecked and relies on Fill storing this type under its own type key. The pointer
// is borrowed from the context.
BattlePlayerList* BattlePlayerList::Of(const BattleContext& context) {
  return static_cast<BattlePlayerList*>(context.GetSystem(typeid(BattlePlayerList)).get());
}

// Matches by character pointer, so it must run while the record still refers to that character. A
// repeated call skips the gone entry, returns false and leaves the count alone.
bool BattlePlayerList::Leave(BattleContext& context, const IBattleCharacter* character) {
  BattlePlayerList* list = Of(context);
  if (!list || !character) return false;
  bool found = false;
  for (const std::shared_ptr<ParticipantEntry>& entry : list->entries_) {
    if (entry->IsGone() || entry->GetRecord()->GetCharacter() != character) continue;
    entry->MarkGone();
    Log::Info("battle players: " + entry->GetDisplayName() + " left the battle's player list");
    found = true;
    ++LeftSlot();
  }
  if (found) list->Publish(context);
  return found;
}

// Matches by object id, because MarkGone cleared the old character pointer and the returning
// player may have a new one. Entries not marked gone are skipped, so joining twice changes
// nothing.
bool BattlePlayerList::Join(BattleContext& context, IBattleAgent* agent) {
  BattlePlayerList* list = Of(context);
  IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
  const CharacterSpawnInfo* spawn = character ? character->GetSpawnInfo() : nullptr;
  if (!list || !spawn) return false;
  const uint64_t id = ParticipantInfo::ComposeObjectId(spawn->GetCharacterId());
  bool found = false;
  for (const std::shared_ptr<ParticipantEntry>& entry : list->entries_) {
    if (!entry->IsGone() || entry->GetRecord()->GetObjectId() != id) continue;
    // An agent that does not implement IParticipantQueries gives null here, and the record is then
    // left without an agent.
    entry->Rejoin(character, dynamic_cast<IParticipantQueries*>(agent));
    Log::Info("battle players: " + entry->GetDisplayName() + " is back in the battle's player list");
    found = true;
    --LeftSlot();
  }
  if (found) list->Publish(context);
  return found;
}

// Rebuilds the whole list in entry order, so a returning player regains the old place: A, B, C
// becomes A, C when B leaves and A, B, C again afterwards.
void BattlePlayerList::Publish(BattleContext& context) const {
  std::vector<IBattleParticipant*>& players = context.GetListenerList();
  players.clear();
  for (const std::shared_ptr<ParticipantEntry>& entry : entries_) {
    if (!entry->IsGone()) players.push_back(entry.get());
  }
}

}  // namespace kestrel::battle
