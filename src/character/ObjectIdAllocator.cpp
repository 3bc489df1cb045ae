/*
 * Masks the owner number once, at construction, so that each new id only advances the sequence and
 * packs it with the stored owner, kind and slot.
 */
#include "character/ObjectIdAllocator.h"

#include "core/PackedIdUtil.h"

namespace kestrel::character {

ObjectIdAllocator::ObjectIdAllocator(int ownerNumber, int counterStart)
    : owner_(static_cast<int64_t>(static_cast<uint32_t>(ownerNumber) & PackedIdUtil::kOwnerMask)), counter_(counterStart) {}

ecs::PackedId ObjectIdAllocator::NewId(uint8_t kind, uint16_t itemSlot) {
  const uint16_t sequence = counter_.Next();
  return ecs::PackedId(PackedIdUtil::Compose(kind, static_cast<uint32_t>(owner_), sequence, itemSlot));
}

}  // namespace kestrel::character
