#pragma once
// Packed ids for the objects a character makes before the server knows them
// (thrown projectiles, placed devices): kind in bits 54-63, the owner number
// in 32-53, a 16-bit sequence in 16-31 and the item slot in 0-15.

#include <cstdint>

#include "ecs/PackedId.h"
#include "render/ShortSequence.h"

namespace kestrel::character {

class ObjectIdAllocator {
 public:
  /// The owner number is kept to its 22 bits, so it never reaches the kind.
  ObjectIdAllocator(int ownerNumber, int counterStart);
  /// Advances the sequence (1 first for a start of 0; 0 after 65535).
  ecs::PackedId NewId(uint8_t kind, uint16_t itemSlot);
  /// The next id's sequence is `value` + 1.
  void SetCounter(int value) { counter_.Set(value); }
  int64_t OwnerNumber() const { return owner_; }

 private:
  int64_t owner_;
  render::ShortSequence counter_;
};

}  // namespace kestrel::character
