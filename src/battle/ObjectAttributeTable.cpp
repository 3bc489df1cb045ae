/*
 * Merges attribute pairs from messages into nested hash maps, object id first and key second,
 * which the lookups read without adding entries.
 */
#include "battle/ObjectAttributeTable.h"

#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::battle {

void ObjectAttributeTable::Load(const net::BattleMessage480Fields& data) {
  // Checked before the object's map is fetched, since that fetch would create an empty one and
  // raise ObjectCount.
  if (!data.Field2.HasArray() || data.Field2.GetCount() == 0) return;
  auto& values = objects_[data.Field1.value];
  // The last value of a repeated key stays: key 7 with 1, then 7 with 3, leaves 3.
  for (const net::BattleData27& pair : data.Field2) values[pair.Key.value] = pair.Value.value;
}

void ObjectAttributeTable::Load(const net::BattleMessage480* message) {
  if (message) Load(message->Data);
}

bool ObjectAttributeTable::Has(uint64_t id, uint32_t key) const {
  auto object = objects_.find(id);
  return object != objects_.end() && object->second.count(key) > 0;
}

// A stored 0 and an absent key look alike here; Has tells them apart.
uint32_t ObjectAttributeTable::Get(uint64_t id, uint32_t key) const {
  auto object = objects_.find(id);
  if (object == objects_.end()) return 0;
  auto value = object->second.find(key);
  return value == object->second.end() ? 0 : value->second;
}

bool ObjectAttributeTable::Has(const net::NetU64* id, uint32_t key) const { return id && Has(id->value, key); }

uint32_t ObjectAttributeTable::Get(const net::NetU64* id, uint32_t key) const { return id ? Get(id->value, key) : 0; }

}  // namespace kestrel::battle
