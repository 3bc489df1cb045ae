#pragma once
// The playable lists of the sound groups (ConfigTable72): for a group id, a
// sound kind (0 to 15) and whether the source is not the local player's, the
// list of (event id, value) pairs to post. Each list is built once, on first
// request, and kept, also when it could not be built. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace kestrel::battle {

class SoundGroupTable {
 public:
  struct Entry {
    uint32_t EventId = 0;  ///< the FNV-1 hash of the entry's event name
    float Value = 0;
  };

  /// The column of a kind: 2, 3, 4 for kinds 0 to 2; 2k - 1 (local) or 2k
  /// (remote) for kinds 3 to 11; 23 to 26 for kinds 12 to 15; -1 otherwise.
  static int ColumnOf(int kind, bool remote);

  /// The list of a request, built on first use; null when the group has no row
  /// or the kind no column (logged when built, and again on each later request).
  const std::vector<Entry>* GetList(int32_t groupId, int kind, bool remote);
  /// Posts the list: a remote source's entries on its own emitter with their
  /// values, a local source's on the battle's default emitter. Without the
  /// emitter nothing is posted, yet the list is built. The entries posted.
  std::vector<Entry> Play(int32_t groupId, int kind, bool remote, std::optional<int64_t> emitter,
                          int64_t defaultEmitter);

  size_t BuildCount() const { return builds_; }
  void Clear();

 private:
  std::map<std::tuple<int32_t, int, bool>, std::optional<std::vector<Entry>>> lists_;
  size_t builds_ = 0;
};

}  // namespace kestrel::battle
