#pragma once
// The launch objects of an item, one per launch slot, made on first ask under
// the packed id of their kind, the owner, the slot and the item's slot id.

#include <cstdint>
#include <memory>
#include <vector>

#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "ecs/PackedId.h"

namespace kestrel::character {

/// Launch slots are bytes on the wire.
inline constexpr int32_t kMaxLaunchSlot = 255;

/// The slot's object; `make(id, owner)` makes it the first time (slots before it stay empty). An index outside
/// 0 to kMaxLaunchSlot is logged under `who` and gives none.
template <class T, class Make>
T* LaunchSlotOf(std::vector<std::unique_ptr<T>>& slots, const Equipment& item, uint32_t kind, int32_t index,
                const char* who, Make make) {
  if (index < 0 || index > kMaxLaunchSlot) {
    Log::ErrorFormat("{0}: equipment {1} has no launch slot {2}", who, item.GetEquipmentId(), index);
    return nullptr;
  }
  const auto slot = static_cast<size_t>(index);
  if (slots.size() <= slot) slots.resize(slot + 1);
  if (!slots[slot]) {
    Character* owner = item.GetOwner();
    const uint32_t characterId = owner ? static_cast<uint32_t>(owner->GetCharacterId()) : 0;
    const ecs::PackedId id(PackedIdUtil::Compose(kind, characterId, static_cast<uint32_t>(index), item.GetSlotId()));
    slots[slot] = make(id, owner);
  }
  return slots[slot].get();
}

}  // namespace kestrel::character
