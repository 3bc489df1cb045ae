#pragma once
// Small attribute maps the battle server keeps per battle object: for each
// packed object id, 32-bit keys to 32-bit values. Messages add and update
// keys, never remove them; the table is emptied when the battle ends.

#include <cstdint>
#include <unordered_map>

#include "net/battle/runtime/NetTypes.h"

namespace kestrel::net {
struct BattleMessage480Fields;
class BattleMessage480;
}  // namespace kestrel::net

namespace kestrel::battle {

class ObjectAttributeTable {
 public:
  /// Merges the message's pairs into its object's map; a message without
  /// pairs leaves the table as it was.
  void Load(const net::BattleMessage480Fields& data);
  void Load(const net::BattleMessage480* message);

  bool Has(uint64_t id, uint32_t key) const;
  /// The value, or 0 when the object or the key is absent.
  uint32_t Get(uint64_t id, uint32_t key) const;
  /// Wire ids; a null id reads as absent.
  bool Has(const net::NetU64* id, uint32_t key) const;
  uint32_t Get(const net::NetU64* id, uint32_t key) const;

  void Clear() { objects_.clear(); }
  size_t ObjectCount() const { return objects_.size(); }

 private:
  std::unordered_map<uint64_t, std::unordered_map<uint32_t, uint32_t>> objects_;
};

}  // namespace kestrel::battle
