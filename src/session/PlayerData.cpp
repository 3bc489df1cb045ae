/*
 * Holds the own player's values in members, and reaches the group, counter and record data in the
 * registry entries through the player id. Sign-in fills both from one record, and later setters
 * compare, store and then notify. Sections are a separate copy taken at sign-in, while group and
 * record reads go to the registry each time. Named values, permanent ids and the global value are
 * reached through static methods on the same singleton.
 */
#include "session/PlayerData.h"

#include <algorithm>

#include "core/Log.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "session/player/CharacterEntries.h"
#include "session/player/PlayerEntries.h"

namespace kestrel::session {

// Indexes 0 to kCount - 1 are valid from the start, each holding the default text.
ClientInfoRecord::ClientInfoRecord() : texts(kCount, PlayerData::kDefaultText) {}

// Stores before notifying, so a listener that reads the member back sees the new value.
template <class T>
void PlayerData::Change(T& member, const T& value) {
  if (member == value) return;
  member = value;
  NotifyChanged();
}

void PlayerData::NotifyChanged() const {
  // Runs a copy, because a listener may add or remove listeners and so reassign changed_ during
  // the call.
  Callback<> listeners = changed_;
  listeners();
}

void PlayerData::SetFromRecord(int64_t playerId, const net::LobbyRecord079* record) {
  // The id is stored before the registry updates, since the group and record readers find their
  // entries through playerId_.
  playerId_ = playerId;
  const int id = static_cast<int>(playerId);
  PlayerEntry::Update(id, record);
  KeyValueEntry::Update(id, record ? &record->GetField3() : nullptr);
  GroupTableEntry::Update(id, record ? &record->GetField7() : nullptr);
  CharacterCollection::Update(id, record ? &record->GetField6() : nullptr);
  // Emptied with or without a record, so nothing from an earlier sign-in mixes with the new
  // values.
  keyed_.clear();
  characterIds_.clear();
  sections_.clear();
  if (record) {
    name_ = record->GetField0();
    value1_ = static_cast<int32_t>(record->GetField1());
    value2_ = static_cast<int32_t>(record->GetField2());
    value4_ = static_cast<int32_t>(record->GetField4());
    SetText9(record->GetField9());
    value13_ = static_cast<int32_t>(record->GetField13());
    // When a key repeats, the last pair wins; the character ids below keep their order and any
    // repeats.
    for (const auto& pair : record->GetField3()) {
      if (pair) keyed_[pair->GetField0()] = pair->GetField1();
    }
    for (const auto& character : record->GetField6()) {
      if (character) characterIds_.push_back(static_cast<int32_t>(character->GetField0()));
    }
    value10_ = record->GetField10();
    ReadSections(*record);
  } else {
    name_.clear();
    // These match the member initialisers, where value1_ starts at 1 and not 0.
    value1_ = 1;
    value2_ = value4_ = value11_ = value13_ = 0;
    text9_.clear();
    value10_ = 0;
  }
  NotifyChanged();
}

// Null groups and pairs are skipped, and a key that is no number drops only its own entry. A group
// left without entries still gets an empty section, so GetSection returns null only for names
// never stored. A repeated group name replaces the earlier section.
void PlayerData::ReadSections(const net::LobbyRecord079& record) {
  for (const auto& group : record.GetField7()) {
    if (!group) continue;
    Section entries;
    for (const auto& pair : group->GetField1()) {
      if (!pair) continue;
      if (auto number = ParseNumberKey(pair->GetField0())) {
        entries[*number] = pair->GetField1();
      } else {
        Log::Error("Statistics section " + group->GetField0() + " has a key that is no number: " + pair->GetField0());
      }
    }
    sections_[group->GetField0()] = std::move(entries);
  }
}

void PlayerData::SetPlayerId(int64_t id) { Change(playerId_, id); }

// Does not use Change, because the registry entry has to carry the new name before the listeners
// run.
void PlayerData::SetName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  PlayerEntry::SetName(static_cast<int>(playerId_), name);
  NotifyChanged();
}

void PlayerData::SetValue1(int32_t value) {
  if (value == value1_) return;
  value1_ = value;
  NotifyChanged();
  AppHooks::NotifyForValue(value);
}

void PlayerData::SetValue2(int32_t value) { Change(value2_, value); }
void PlayerData::SetValue4(int32_t value) { Change(value4_, value); }
void PlayerData::SetText9(const std::string& text) { Change(text9_, text); }
void PlayerData::SetValue10(int64_t value) { Change(value10_, value); }
void PlayerData::SetValue11(int32_t value) { Change(value11_, value); }
void PlayerData::SetValue13(int32_t value) { Change(value13_, value); }
void PlayerData::SetExtraValue(int32_t value) { Change(extraValue_, value); }
void PlayerData::SetExtraText(const std::string& text) { Change(extraText_, text); }
// The lists are compared element by element, so the same ids in another order count as a change.
void PlayerData::SetCharacterIds(std::vector<int32_t> ids) { Change(characterIds_, ids); }

int PlayerData::GetHourOffset() const {
  // Both ends are included: 24 gives 24, while 25 gives 0. The range check also makes the
  // narrowing to int lossless.
  return value10_ >= -24 && value10_ <= 24 ? static_cast<int>(value10_) : 0;
}

int64_t PlayerData::GetKeyedValue(const std::string& key) const {
  auto it = keyed_.find(key);
  return it == keyed_.end() ? 0 : it->second;
}

void PlayerData::SetTriple(const std::string& key, const std::string& second, const std::string& third) {
  triples_[key] = TextTriple{key, second, third};
}

const TextTriple* PlayerData::FindTriple(const std::string& key) const {
  auto it = triples_.find(key);
  return it == triples_.end() ? nullptr : &it->second;
}

void PlayerData::ResetTriples() {
  text9_.clear();
  triples_.clear();
}

namespace {
bool IsCounterGroup(const std::string& group) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  return group.rfind(CounterTablesEntry::kPrefix, 0) == 0;
}
}  // namespace

// The name's prefix alone decides where to look. A prefixed group missing from the counter tables
// gives 0 and is not searched for among the ordinary groups.
int64_t PlayerData::GetGroupValue(const std::string& group, const std::string& key) const {
  const int id = static_cast<int>(playerId_);
  if (IsCounterGroup(group)) {
    auto entry = CounterTablesEntry::Get(id);
    auto table = entry ? entry->TryGetTable(group) : nullptr;
    return table ? table->GetByText(key, 0) : 0;
  }
  auto entry = GroupTableEntry::Get(id);
  return entry ? entry->GetTables().Get(group, key) : 0;
}

bool PlayerData::CopyGroup(const std::string& group, std::map<std::string, int64_t>* target) const {
  // Cleared before the lookup, so a missing group leaves the target empty instead of holding old
  // entries.
  if (target) target->clear();
  const int id = static_cast<int>(playerId_);
  if (IsCounterGroup(group)) {
    auto entry = CounterTablesEntry::Get(id);
    auto table = entry ? entry->TryGetTable(group) : nullptr;
    return table && table->CopyTo(target);
  }
  auto table = GroupTableEntry::GetGroup(id, group);
  return table && table->CopyTo(target);
}

// The first value for a key stays; adding the same key again changes nothing until Reset empties
// the map.
void PlayerData::AddNamedValue(const std::string& key, int32_t value) { GetInstance().namedValues_.emplace(key, value); }

int32_t PlayerData::GetNamedValue(const std::string& key) {
  if (key.empty()) return 0;
  const auto& values = GetInstance().namedValues_;
  auto it = values.find(key);
  return it == values.end() ? 0 : it->second;
}

const std::map<std::string, int32_t>& PlayerData::NamedValues() { return GetInstance().namedValues_; }

std::vector<int64_t>& PlayerData::GetPermanentCharacterIds() { return GetInstance().permanentIds_; }

void PlayerData::AddPermanentCharacterId(int64_t id) {
  auto& ids = GetInstance().permanentIds_;
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

int32_t PlayerData::GetGlobalValue() { return GetInstance().globalValue_; }
void PlayerData::SetGlobalValue(int32_t value) { GetInstance().globalValue_ = value; }

void PlayerData::RaiseSignal(const script::LuaValue& a, const script::LuaValue& b, const script::LuaValue& c) const {
  if (signal_.size() == 0) return;
  // Copied for the same reason as in NotifyChanged: a listener may change signal_ while it runs.
  SignalListener listeners = signal_;
  listeners(a, b, c);
}

const PlayerData::Section* PlayerData::GetSection(const std::string& name) const {
  auto it = sections_.find(name);
  return it == sections_.end() ? nullptr : &it->second;
}

// Assigns the members directly, so Changed is not raised, and the registry entries filled at
// sign-in are not touched here.
void PlayerData::Reset() {
  playerId_ = 0;
  name_.clear();
  value1_ = 1;
  value2_ = value4_ = value11_ = value13_ = extraValue_ = 0;
  text9_.clear();
  value10_ = 0;
  extraText_.clear();
  characterIds_.clear();
  storedA_ = storedB_ = 0;
  keyed_.clear();
  permanentIds_.clear();
  namedValues_.clear();
  triples_.clear();
  globalValue_ = 0;
  ScriptLong = 0;
  ScriptInt = 0;
  ScriptText1.clear();
  ScriptText2 = kDefaultText;
  LoginText1.clear();
  LoginText2.clear();
  LoginText3 = kDefaultText;
  ClientInfo = ClientInfoRecord();
  current_ = 0;
  battleAddress_.clear();
  sections_.clear();
  suffixNumber_ = 0;
  boundAccounts_.clear();
  labelTextId_.clear();
}

// Writes to the registry entry, where ReadRecord and GetRecordInt will find the value. The copy in
// sections_ keeps what it had.
void PlayerData::SetRecordField(const std::string& record, const std::string& field, int64_t value) {
  GroupTableEntry::Update(static_cast<int>(playerId_), record, field, value);
}

void PlayerData::NotifyRecordChanged(const std::string& record, const std::string& field) const {
  RecordListener listeners = recordChanged_;
  listeners(record, field);
}

bool PlayerData::ReadRecord(const std::string& record, std::map<std::string, int32_t>& out) const {
  out.clear();
  std::shared_ptr<NamedValueTable> table = GroupTableEntry::GetGroup(static_cast<int>(playerId_), record);
  if (!table) return false;
  // The cast keeps the low 32 bits, so 4294967297 arrives as 1; GetRecordInt returns the full
  // value.
  for (const auto& [field, value] : table->Values()) out.emplace(field, static_cast<int32_t>(value));
  return true;
}

int64_t PlayerData::GetRecordInt(const std::string& record, const std::string& field, int64_t fallback) const {
  std::shared_ptr<NamedValueTable> table = GroupTableEntry::GetGroup(static_cast<int>(playerId_), record);
  if (!table) return fallback;
  const auto& values = table->Values();
  auto it = values.find(field);
  // A stored 0 is returned as 0; the fallback stands only for a missing field.
  return it == values.end() ? fallback : it->second;
}

bool PlayerData::IsAccountBound(const std::string& type) const {
  return std::find(boundAccounts_.begin(), boundAccounts_.end(), type) != boundAccounts_.end();
}

// With the fixed type unbound and types A and B offered, binding A keeps A on offer but refuses B,
// because the loop skips the asked type and finds A bound. If both are bound, each refuses the
// other. Once the fixed type is bound, the loop is never reached.
bool AccountHelper::IsTypeOffered(const std::string& type, const std::vector<std::string>& offered) {
  if (type == kFixedType) return true;
  const PlayerData& player = PlayerData::GetInstance();
  if (player.IsAccountBound(kFixedType)) return true;
  for (const std::string& other : offered) {
    if (other != kFixedType && other != type && player.IsAccountBound(other)) return false;
  }
  return true;
}

}  // namespace kestrel::session
