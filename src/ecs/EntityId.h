#pragma once
// An entity of the entity world: a slot index and the slot's version when the
// entity was made. A live entity has a version of at least 1, so the all-zero
// id names no entity. As one 64-bit value: version << 32 | index.

#include <cstdint>
#include <functional>

namespace kestrel::ecs {

struct EntityId {
  int32_t Index = 0;
  int32_t Version = 0;

  constexpr uint64_t Value() const {
    return (static_cast<uint64_t>(static_cast<uint32_t>(Version)) << 32) | static_cast<uint32_t>(Index);
  }
  static constexpr EntityId FromValue(uint64_t value) {
    return EntityId{static_cast<int32_t>(static_cast<uint32_t>(value)), static_cast<int32_t>(static_cast<uint32_t>(value >> 32))};
  }
  friend constexpr bool operator==(const EntityId&, const EntityId&) = default;
};

}  // namespace kestrel::ecs

template <>
struct std::hash<kestrel::ecs::EntityId> {
  size_t operator()(const kestrel::ecs::EntityId& e) const { return std::hash<uint64_t>()(e.Value()); }
};
