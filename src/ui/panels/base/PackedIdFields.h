#pragma once
// The fields of a game-wide packed object id, read as unsigned: bits 54-63
// the kind, 32-53 the owner number (its low byte the owner's slot in the
// battle), 16-31 and 0-15 two 16-bit values. The owner's player id comes
// from the running battle's id-index map, which the battle side hands over
// through a hook (the interface layer sits below the battle).

#include <cstdint>
#include <functional>

#include "core/IdIndexMap.h"
#include "ecs/PackedId.h"

namespace kestrel::ui {

struct PackedIdFields {
  static uint8_t GetOwnerSlot(ecs::PackedId id) { return static_cast<uint8_t>(id.value >> 32); }
  static uint16_t GetMid16(ecs::PackedId id) { return static_cast<uint16_t>(id.value >> 16); }
  static uint16_t GetKind(ecs::PackedId id) { return static_cast<uint16_t>(id.value >> 54); }
  static uint16_t GetLow16(ecs::PackedId id) { return static_cast<uint16_t>(id.value); }
  /// The owner's player id; 0 without a battle or a map, and for a slot the
  /// map lacks (which the map logs).
  static uint32_t GetOwnerPlayerId(ecs::PackedId id);

  /// The running battle's id-index map, or null; unset: there is none.
  using MapSource = std::function<IdIndexMap*()>;
  static void SetIdIndexMapSource(MapSource source);
};

}  // namespace kestrel::ui
