#pragma once
// Registry entries of one player that the sign-in record and the scripts
// fill: the player's summary, its text-keyed values, its named groups of
// values and its numbered counter tables. Each update of an existing entry
// (except the counter tables) tells the change notifier under the entry's
// event id, so that open views refresh. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/DataRegistry.h"
#include "session/ValueHolders.h"

namespace kestrel::net {
class Lobby1038Request;
class LobbyRecord009;
class LobbyRecord016;
class LobbyRecord079;
}  // namespace kestrel::net

namespace kestrel::session {

/// Parses a decimal 32-bit key; nothing for any other text.
std::optional<int32_t> ParseNumberKey(const std::string& key);

/// Applies `change` to the player's entry of type T: an existing one is
/// changed in place and its event notified, a missing one is made, changed
/// and added silently.
template <class T, class F>
void RefreshEntry(int playerId, int eventId, F&& change) {
  DataRegistry& registry = DataRegistry::GetInstance();
  if (std::shared_ptr<T> entry = registry.Get<T>(playerId)) {
    change(*entry);
    ChangeNotifier::Notify(playerId, eventId);
    return;
  }
  auto entry = std::make_shared<T>();
  change(*entry);
  registry.Add(playerId, entry);
}

/// The change-notice event ids of the entry kinds.
struct EntryEvents {
  static int Player();      // 100001
  static int KeyValues();   // 100002
  static int Groups();      // 100003
  static int Characters();  // 100004
};

struct PlayerEntryDetail {
  int32_t value4 = 0;
  int32_t detailB = 0;
  std::string text9;
  int32_t value11 = 0;
  int32_t detailE = 0;
};

/// One player's summary.
class PlayerEntry final : public DataEntry {
 public:
  static std::shared_ptr<PlayerEntry> Get(int playerId);
  /// Refills an existing entry in place and notifies; a new one is added silently.
  static void Update(int playerId, const net::LobbyRecord079* record);
  /// Every member from the record; without one, empty and zero (the id kept).
  static void Fill(int playerId, const net::LobbyRecord079* record, PlayerEntry& entry);
  // The single-value updates log an error for a player without an entry.
  static void SetName(int playerId, const std::string& name);
  static void SetDetail(int playerId, int32_t value4, const std::string& text9);
  static void SetValue11(int playerId, int32_t value11);

  /// Value1 = the push's field 2, Value2 = its field 1; notifies.
  void ApplyValueChange(const net::Lobby1038Request& message);
  /// Whole calendar days from the start date to today's (server time, UTC), plus 1.
  int32_t GetDaysSinceStart() const;

  int32_t GetPlayerId() const { return playerId_; }
  const std::string& GetName() const { return name_; }
  int32_t GetValue1() const { return value1_; }
  int32_t GetValue2() const { return value2_; }
  int64_t GetStartTime() const { return startTime_; }
  int32_t GetValue13() const { return value13_; }
  PlayerEntryDetail GetDetail() const { return detail_; }
  /// For the scripts and tests: the start in seconds since 1970.
  void SetStartTime(int64_t seconds) { startTime_ = seconds; }

 private:
  int32_t playerId_ = 0;
  std::string name_;
  int32_t value1_ = 0;
  int32_t value2_ = 0;
  int64_t startTime_ = 0;
  int32_t value13_ = 0;
  PlayerEntryDetail detail_;
};

/// Text key to value.
class KeyValueEntry final : public DataEntry {
 public:
  using Pairs = std::vector<std::shared_ptr<net::LobbyRecord016>>;
  static std::shared_ptr<KeyValueEntry> Get(int playerId);
  /// Merges the pairs (a later key wins, nothing removed); null merges nothing.
  static void Update(int playerId, const Pairs* pairs);
  static void Update(int playerId, const std::string& key, int64_t value);

  void Set(const std::string& key, int64_t value) { values_[key] = value; }
  /// 0 when absent.
  int64_t TryGet(const std::string& key) const;
  int64_t TryGet(int32_t key) const { return TryGet(std::to_string(key)); }
  const std::map<std::string, int64_t>& Values() const { return values_; }

 private:
  void Merge(const Pairs* pairs);
  std::map<std::string, int64_t> values_;
};

/// Group name to its named values.
class GroupTableEntry final : public DataEntry {
 public:
  using Groups = std::vector<std::shared_ptr<net::LobbyRecord009>>;
  static std::shared_ptr<GroupTableEntry> Get(int playerId);
  /// Null for a player without an entry or a missing group.
  static std::shared_ptr<NamedValueTable> GetGroup(int playerId, const std::string& group);
  /// Replaces every group with the list's (null leaves none).
  static void Update(int playerId, const Groups* groups);
  static void Update(int playerId, const std::string& group, const std::string& key, int64_t value);

  NamedValueTableSet& GetTables() { return tables_; }
  const NamedValueTableSet& GetTables() const { return tables_; }

 private:
  NamedValueTableSet tables_;
};

/// Numbered counters. Keys arrive as decimal text; one that is not is logged and skipped.
class CounterTable {
 public:
  using Pairs = std::vector<std::shared_ptr<net::LobbyRecord016>>;
  void SetAll(const Pairs* pairs);
  void Set(const std::string& key, int64_t value);
  int64_t Get(int32_t key, int64_t fallback) const;
  /// The fallback for an absent key or a key that is not a number (logged).
  int64_t GetByText(const std::string& key, int64_t fallback) const;
  void Clear() { values_.clear(); }
  /// Empties the target, then copies every pair with its number as text; false without a target.
  bool CopyTo(std::map<std::string, int64_t>* target) const;
  const std::map<int32_t, int64_t>& Values() const { return values_; }

 private:
  std::map<int32_t, int64_t> values_;
};

/// Named counter tables, one of them the current one (the prefix followed by a number).
class CounterTablesEntry final : public DataEntry {
 public:
  static constexpr const char* kPrefix = "counters_";
  static std::shared_ptr<CounterTablesEntry> Get(int playerId);
  /// The player's entry (made when missing) with no tables, its current name the prefix and the number.
  static std::shared_ptr<CounterTablesEntry> Reset(int playerId, int32_t number);
  static std::shared_ptr<CounterTable> GetCurrentTable(int playerId);

  void Clear() { tables_.clear(); }
  /// An empty name raises an argument error and stores nothing.
  void SetTable(const std::string& name, const CounterTable::Pairs* pairs);
  void SetValue(const std::string& name, const std::string& key, int64_t value);
  std::shared_ptr<CounterTable> TryGetTable(const std::string& name) const;
  const std::optional<std::string>& GetCurrentName() const { return currentName_; }
  size_t Count() const { return tables_.size(); }

 private:
  std::shared_ptr<CounterTable> TableFor(const std::string& name);
  std::optional<std::string> currentName_;
  std::map<std::string, std::shared_ptr<CounterTable>> tables_;
};

}  // namespace kestrel::session
