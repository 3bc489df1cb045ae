#pragma once
// Keeps count of pooled materials: the shared pool (one material per key,
// used by many renderers) and the instance pool (copies made for renderers
// that change their material). Each entry counts its current users; an entry
// whose count drops to zero leaves its pool. Summary() is the text form the
// debug overlay shows. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"

namespace kestrel::render {

class MaterialPoolManager final : public Singleton<MaterialPoolManager> {
 public:
  enum class Pool { Shared = 0, Instance = 1 };

  struct Entry {
    std::string key;
    int users = 0;
  };

  static constexpr const char* kSharedHeading = "Shared materials";
  static constexpr const char* kInstanceHeading = "Instanced materials";
  static constexpr const char* kSeparator = "----";

  /// One more user of the key's material (the entry is made on first use).
  void Acquire(Pool pool, std::string_view key);
  /// One user fewer; false (and nothing changes) for a key the pool does not hold.
  bool Release(Pool pool, std::string_view key);
  /// Users of the key, 0 when the pool does not hold it.
  int Users(Pool pool, std::string_view key) const;
  /// Entries in the order they were first acquired.
  const std::vector<Entry>& Entries(Pool pool) const { return pools_[static_cast<int>(pool)]; }
  void Clear();

  /// The shared heading, one line per shared entry, the separator, the
  /// instance heading and one line per instance entry ("key x users").
  std::string Summary() const;

 private:
  friend class Singleton<MaterialPoolManager>;
  MaterialPoolManager() = default;

  std::vector<Entry> pools_[2];
};

}  // namespace kestrel::render
