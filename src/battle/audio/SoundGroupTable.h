#pragma once
// The playable lists of one sound group (ConfigTable72 row): for a sound kind
// (0 to 15) and whether the play is positional, the list of (event id, value)
// entries to post. Each list is built once, on first use, and kept, also when
// the configuration gives none. SoundGroupRegistry keeps one table per group.
// Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/GameObject.h"

namespace kestrel::battle {

struct SoundGroupEntry {
  uint32_t EventId = 0;  ///< the FNV-1 hash of the entry's event name
  float Value = 0;       ///< handed along with positional plays
};

class SoundGroupTable {
 public:
  using EntryList = std::optional<std::vector<SoundGroupEntry>>;

  explicit SoundGroupTable(int32_t groupId) : groupId_(groupId) {}

  /// The ConfigTable72 column of a kind: 2, 3, 4 for kinds 0 to 2; 2k - 1 (not
  /// positional) or 2k (positional) for kinds 3 to 11; 23 to 26 for kinds 12
  /// to 15; -1 otherwise.
  static int ColumnOf(int kind, bool positional);
  /// The entries of a key read from the tables: none when the group has no row
  /// or the kind no column; ids without a row or with an empty name skipped.
  static EntryList BuildGroupEntries(int32_t groupId, int kind, bool positional);

  /// Whether the key is cached, also with an absent list.
  bool HasEntries(int kind, bool positional) const { return cache_.count({kind, positional}) != 0; }
  /// Caches the key's list when missing; an absent list is logged.
  void BuildEntries(int kind, bool positional);
  /// Plays a cached list: positional entries with their value on the emitter,
  /// the others on the default emitter. Nothing without an emitter or an
  /// uncached key; an absent list is logged.
  void PlayEntries(int kind, bool positional, const engine::Ref<engine::GameObject>& emitter);
  /// The cached list of a key (null when uncached or absent).
  const std::vector<SoundGroupEntry>* Find(int kind, bool positional) const;
  void Clear() { cache_.clear(); }
  int32_t GetGroupId() const { return groupId_; }

 private:
  std::map<std::pair<int, bool>, EntryList> cache_;
  int32_t groupId_;
};

}  // namespace kestrel::battle
