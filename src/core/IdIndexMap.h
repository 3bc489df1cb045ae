#pragma once
// Two-way table between a 32-bit player id and the player's one-byte index in
// the battle. Refilled at every battle start by the battle context.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace kestrel {

class IdIndexMap {
 public:
  IdIndexMap();

  /// Adds the pair. A player id or index already present raises
  /// DuplicateKeyError and leaves both tables untouched.
  void Add(uint32_t playerId, uint8_t index);
  void Clear();

  /// The player's index; a missing id is logged and answered with 0.
  uint8_t GetIndex(uint32_t playerId) const;
  /// The player id; a missing index is logged and answered with 0.
  uint32_t GetId(uint8_t index) const;

  /// Lookups for callers that must tell a missing key from index or id 0.
  bool TryGetIndex(uint32_t playerId, uint8_t& index) const;
  bool TryGetId(uint8_t index, uint32_t& playerId) const;

  size_t Count() const { return idToIndex_.size(); }

 private:
  std::unordered_map<uint8_t, uint32_t> indexToId_;
  std::unordered_map<uint32_t, uint8_t> idToIndex_;
};

}  // namespace kestrel
