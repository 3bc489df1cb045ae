/*
 * Keeps four kinds of per-player data in the registry: a summary, text-keyed values, named groups
 * and counter tables. The first three are written mostly through RefreshEntry, which changes an
 * existing entry and then notifies, or fills a new one before adding it silently. The setters for
 * single summary values instead need an entry to exist already, and groups of the own player are
 * also reported field by field to PlayerData. Counter tables raise no event: Reset names the
 * current table, and the table itself appears only once something is stored under that name.
 */
#include "session/player/PlayerEntries.h"

#include <charconv>
#include <stdexcept>

#include "core/EventIds.h"
#include "core/Log.h"
#include "net/lobby/lobby.gen.h"
#include "session/PlayerData.h"
#include "session/ServerTime.h"

namespace kestrel::session {

namespace {

DataRegistry& Registry() { return DataRegistry::GetInstance(); }

// Rounds down for negative seconds too, where plain division would round towards zero and put -1
// and 1 in the same day. Here -1 and -86400 both give day -1, and -86401 gives -2.
int64_t FloorDays(int64_t seconds) {
  constexpr int64_t kDay = 86400;
  return seconds >= 0 ? seconds / kDay : -((-seconds + kDay - 1) / kDay);
}

std::shared_ptr<PlayerEntry> EntryOrLog(int playerId) {
  auto entry = PlayerEntry::Get(playerId);
  if (!entry) Log::Error("Player entry missing for player " + std::to_string(playerId));
  return entry;
}

}  // namespace

std::optional<int32_t> ParseNumberKey(const std::string& key) {
  int32_t number = 0;
  const char* end = key.data() + key.size();
  // The parse must use up the whole text: "12" gives 12 and "-5" gives -5, but "12a", "+5", " 5"
  // and the out-of-range "2147483648" give nothing. Leading zeros are accepted, so "007" and "7"
  // are the same number.
  auto [at, error] = std::from_chars(key.data(), end, number);
  if (key.empty() || error != std::errc() || at != end) return std::nullopt;
  return number;
}

int EntryEvents::Player() { return EventIds::At(81); }
int EntryEvents::KeyValues() { return EventIds::At(82); }
int EntryEvents::Groups() { return EventIds::At(83); }
int EntryEvents::Characters() { return EventIds::At(84); }

// --- PlayerEntry

std::shared_ptr<PlayerEntry> PlayerEntry::Get(int playerId) { return Registry().Get<PlayerEntry>(playerId); }

void PlayerEntry::Update(int playerId, const net::LobbyRecord079* record) {
  RefreshEntry<PlayerEntry>(playerId, EntryEvents::Player(), [&](PlayerEntry& e) { Fill(playerId, record, e); });
}

void PlayerEntry::Fill(int playerId, const net::LobbyRecord079* record, PlayerEntry& entry) {
  // Set before the null check because ApplyValueChange later notifies under this stored id, even
  // for an entry filled without a record.
  entry.playerId_ = playerId;
  // Starting from a fresh detail returns detailB and detailE to 0 as well, which no record field
  // fills.
  entry.detail_ = PlayerEntryDetail{};
  if (!record) {
    entry.name_.clear();
    entry.value1_ = entry.value2_ = entry.value13_ = 0;
    entry.startTime_ = 0;
    return;
  }
  entry.name_ = record->GetField0();
  entry.value1_ = static_cast<int32_t>(record->GetField1());
  entry.value2_ = static_cast<int32_t>(record->GetField2());
  entry.startTime_ = record->GetField12();
  entry.value13_ = static_cast<int32_t>(record->GetField13());
  entry.detail_.value4 = static_cast<int32_t>(record->GetField4());
  entry.detail_.text9 = record->GetField9();
  entry.detail_.value11 = static_cast<int32_t>(record->GetField11());
}

// Like the two setters below, it works only on an existing entry and stores the value before
// notifying, so a listener that reads the entry finds the new value.
void PlayerEntry::SetName(int playerId, const std::string& name) {
  auto entry = EntryOrLog(playerId);
  if (!entry) return;
  entry->name_ = name;
  ChangeNotifier::Notify(playerId, EntryEvents::Player());
}

// Leaves value11 alone, which has its own setter.
void PlayerEntry::SetDetail(int playerId, int32_t value4, const std::string& text9) {
  auto entry = EntryOrLog(playerId);
  if (!entry) return;
  entry->detail_.value4 = value4;
  entry->detail_.text9 = text9;
  ChangeNotifier::Notify(playerId, EntryEvents::Player());
}

void PlayerEntry::SetValue11(int playerId, int32_t value11) {
  auto entry = EntryOrLog(playerId);
  if (!entry) return;
  entry->detail_.value11 = value11;
  ChangeNotifier::Notify(playerId, EntryEvents::Player());
}

void PlayerEntry::ApplyValueChange(const net::Lobby1038Request& message) {
  // The push numbers these the other way round from the sign-in record: Fill takes value1_ from
  // field 1, this takes it from field 2.
  value1_ = static_cast<int32_t>(message.GetField2());
  value2_ = static_cast<int32_t>(message.GetField1());
  ChangeNotifier::Notify(playerId_, EntryEvents::Player());
}

// Counts calendar days, not elapsed time: a start at 86399 seen at 86400 gives 1 - 0 + 1 = 2 after
// a single second. The start day itself is 1, and a start on a later day gives 0 or less.
int32_t PlayerEntry::GetDaysSinceStart() const {
  const int64_t now = ServerTime::GetInstance().GetTimestamp();
  return static_cast<int32_t>(FloorDays(now) - FloorDays(startTime_) + 1);
}

// --- KeyValueEntry

std::shared_ptr<KeyValueEntry> KeyValueEntry::Get(int playerId) { return Registry().Get<KeyValueEntry>(playerId); }

void KeyValueEntry::Merge(const Pairs* pairs) {
  if (!pairs) return;
  for (const auto& pair : *pairs) {
    if (pair) values_[pair->GetField0()] = pair->GetField1();
  }
}

// An existing entry's event is raised even when the pairs are null or change nothing.
void KeyValueEntry::Update(int playerId, const Pairs* pairs) {
  RefreshEntry<KeyValueEntry>(playerId, EntryEvents::KeyValues(), [&](KeyValueEntry& e) { e.Merge(pairs); });
}

void KeyValueEntry::Update(int playerId, const std::string& key, int64_t value) {
  RefreshEntry<KeyValueEntry>(playerId, EntryEvents::KeyValues(), [&](KeyValueEntry& e) { e.Set(key, value); });
}

// An absent key and a stored 0 look the same to the caller; Values() tells them apart.
int64_t KeyValueEntry::TryGet(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

// --- GroupTableEntry

std::shared_ptr<GroupTableEntry> GroupTableEntry::Get(int playerId) { return Registry().Get<GroupTableEntry>(playerId); }

std::shared_ptr<NamedValueTable> GroupTableEntry::GetGroup(int playerId, const std::string& group) {
  auto entry = Get(playerId);
  return entry ? entry->tables_.Find(group) : nullptr;
}

namespace {
// The own player's groups are its records: their listeners hear of every field written.
bool IsOwnPlayer(int playerId) { return static_cast<int64_t>(playerId) == PlayerData::GetInstance().GetPlayerId(); }
}  // namespace

// Listeners of the entry's event hear first, then, for the own player, the listeners of each field
// now present. Fields of groups that the new list dropped get no notice of their own.
void GroupTableEntry::Update(int playerId, const Groups* groups) {
  RefreshEntry<GroupTableEntry>(playerId, EntryEvents::Groups(), [&](GroupTableEntry& e) { e.tables_.Load(groups); });
  if (!groups || !IsOwnPlayer(playerId)) return;
  // RefreshEntry hands nothing back, so the entry, perhaps only just made, is fetched again.
  std::shared_ptr<GroupTableEntry> entry = Get(playerId);
  if (!entry) return;
  // Copied first: a listener may write a record while it hears of one.
  std::vector<std::pair<std::string, std::string>> fields;
  // A group named by two records is walked twice, so its fields are reported twice.
  for (const auto& record : *groups) {
    if (!record) continue;
    if (std::shared_ptr<NamedValueTable> table = entry->tables_.Find(record->GetField0())) {
      for (const auto& [key, value] : table->Values()) fields.emplace_back(table->GetName(), key);
    }
  }
  for (const auto& [group, key] : fields) PlayerData::GetInstance().NotifyRecordChanged(group, key);
}

void GroupTableEntry::Update(int playerId, const std::string& group, const std::string& key, int64_t value) {
  RefreshEntry<GroupTableEntry>(playerId, EntryEvents::Groups(),
                                [&](GroupTableEntry& e) { e.tables_.Set(group, key, value); });
  // Runs for a newly made entry too, so the own player's field listeners hear of a value even when
  // RefreshEntry was silent.
  if (IsOwnPlayer(playerId)) PlayerData::GetInstance().NotifyRecordChanged(group, key);
}

// --- CounterTable

namespace {
std::optional<int32_t> CounterKey(const std::string& key) {
  auto number = ParseNumberKey(key);
  if (!number) Log::Error("Counter table key \"" + key + "\" is not a number; skipped");
  return number;
}
}  // namespace

// Adds to what the table holds and overwrites equal keys; a caller that wants only these pairs
// must Clear first.
void CounterTable::SetAll(const Pairs* pairs) {
  if (!pairs) return;
  for (const auto& pair : *pairs) {
    if (pair) Set(pair->GetField0(), pair->GetField1());
  }
}

void CounterTable::Set(const std::string& key, int64_t value) {
  // Keys are stored as numbers, so "7" and "07" share one slot and the later value wins.
  if (auto number = CounterKey(key)) values_[*number] = value;
}

int64_t CounterTable::Get(int32_t key, int64_t fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

int64_t CounterTable::GetByText(const std::string& key, int64_t fallback) const {
  auto number = CounterKey(key);
  return number ? Get(*number, fallback) : fallback;
}

bool CounterTable::CopyTo(std::map<std::string, int64_t>* target) const {
  if (!target) return false;
  target->clear();
  // Writes each number in its plain form, so a value set under "007" is copied out under "7".
  for (const auto& [key, value] : values_) (*target)[std::to_string(key)] = value;
  return true;
}

// --- CounterTablesEntry

std::shared_ptr<CounterTablesEntry> CounterTablesEntry::Get(int playerId) {
  return Registry().Get<CounterTablesEntry>(playerId);
}

// Drops all tables and sets only the name: number 3 gives "counters_3". GetCurrentTable returns
// null from here until SetTable or SetValue is called with that name.
std::shared_ptr<CounterTablesEntry> CounterTablesEntry::Reset(int playerId, int32_t number) {
  auto entry = Get(playerId);
  if (!entry) {
    entry = std::make_shared<CounterTablesEntry>();
    Registry().Add(playerId, entry);
  }
  entry->tables_.clear();
  entry->currentName_ = std::string(kPrefix) + std::to_string(number);
  return entry;
}

std::shared_ptr<CounterTable> CounterTablesEntry::GetCurrentTable(int playerId) {
  auto entry = Get(playerId);
  if (!entry || !entry->currentName_) return nullptr;
  return entry->TryGetTable(*entry->currentName_);
}

std::shared_ptr<CounterTable> CounterTablesEntry::TableFor(const std::string& name) {
  // Checked before the map is indexed, since indexing would already have created a slot for the
  // empty name.
  if (name.empty()) throw std::invalid_argument("a counter table needs a name");
  auto& table = tables_[name];
  if (!table) table = std::make_shared<CounterTable>();
  return table;
}

// Null pairs still create the table, which then exists but is empty.
void CounterTablesEntry::SetTable(const std::string& name, const CounterTable::Pairs* pairs) {
  TableFor(name)->SetAll(pairs);
}

void CounterTablesEntry::SetValue(const std::string& name, const std::string& key, int64_t value) {
  // The table is made before the key is parsed, so a key that is not a number is skipped yet can
  // leave a new, empty table.
  TableFor(name)->Set(key, value);
}

std::shared_ptr<CounterTable> CounterTablesEntry::TryGetTable(const std::string& name) const {
  auto it = tables_.find(name);
  return it == tables_.end() ? nullptr : it->second;
}

}  // namespace kestrel::session
