#pragma once
// Per-player values the battle's messages fill (by player id), read by the
// presentation; cleared when the battle ends. Main thread only.

#include <any>
#include <cstdint>
#include <map>

namespace kestrel::render {

class PlayerTable {
 public:
  void Set(int32_t playerId, std::any value) { values_[playerId] = std::move(value); }
  /// Null for a player without a value.
  const std::any* Find(int32_t playerId) const {
    auto it = values_.find(playerId);
    return it == values_.end() ? nullptr : &it->second;
  }
  int Count() const { return static_cast<int>(values_.size()); }
  void Clear() { values_.clear(); }

 private:
  std::map<int32_t, std::any> values_;
};

}  // namespace kestrel::render
