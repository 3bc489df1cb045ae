/*
 * Keeps the process-wide table from component type index to storage, and the error reports that
 * the pool template shares. A storage enters the table through Register when its pool is created.
 */
#include "ecs/ComponentPool.h"

#include "core/Log.h"

namespace kestrel::ecs {

namespace {
constexpr const char* kSlotError = "ComponentPool: slot out of range: ";
}

std::vector<ComponentPoolBase*>& ComponentPoolBase::Pools() {
  static auto* pools = new std::vector<ComponentPoolBase*>();
  return *pools;
}

void ComponentPoolBase::Register(int32_t typeIndex, ComponentPoolBase* pool) {
  if (typeIndex < 0) {
    Log::Error("ComponentPool: negative type index " + std::to_string(typeIndex));
    return;
  }
  auto& pools = Pools();
  auto index = static_cast<size_t>(typeIndex);
  size_t cap = pools.capacity();
  // Doubles the capacity from 4, or goes straight to what the index needs: at capacity 4, index 4
  // reserves 8 and index 9 reserves 10. The loop below fills skipped indices with null.
  if (cap <= index) {
    size_t next = cap == 0 ? 4 : cap * 2;
    if (next > 0x7FEFFFFFu) next = 0x7FEFFFFFu;
    if (next <= index) next = index + 1;
    pools.reserve(next);
  }
  while (pools.size() <= index) pools.push_back(nullptr);
  pools[index] = pool;
}

void ComponentPoolBase::SlotError(int32_t slot) { Log::Error(kSlotError + std::to_string(slot)); }

void ComponentPoolBase::DoubleFreeError(int32_t slot) {
  Log::Error("ComponentPool: slot freed twice: " + std::to_string(slot));
}

void ComponentPoolBase::ThrowSlotError(int32_t slot) { throw std::out_of_range(kSlotError + std::to_string(slot)); }

}  // namespace kestrel::ecs
