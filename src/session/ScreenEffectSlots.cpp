#include "session/ScreenEffectSlots.h"

#include <algorithm>

#include "config/ConfigTables.h"
#include "config/tables/interface_tables.gen.h"
#include "core/Log.h"
#include "session/MaterialCache.h"

namespace kestrel::session {

namespace {
const config::ConfigRow65* RowOf(int32_t id) {
  auto table = config::ConfigTables::GetConfigTable65();
  return table ? table->GetRow(id) : nullptr;
}
}  // namespace

bool ScreenEffectSlots::Add(int32_t id) {
  if (IsActive(id)) return false;
  const config::ConfigRow65* row = RowOf(id);
  if (!row) {
    Log::ErrorFormat("screen effects: no effect {0}", id);
    return false;
  }
  const int32_t slot = row->GetSlot();
  // A negative slot is refused like one past the end: either would write outside the bank.
  if (slot < 0 || slot >= kSlotCount) {
    Log::ErrorFormat("screen effects: effect {0} asks for slot {1}, outside 0 to {2} (the limit is {3})", id, slot,
                     kSlotCount - 1, kSlotCount);
    return false;
  }
  int32_t& current = (row->GetBank() != 0 ? second_ : first_)[static_cast<size_t>(slot)];
  if (current > 0) {
    // The occupant stays unless the newcomer's priority is higher; an occupant
    // whose row is gone since it came has no priority left to defend.
    const config::ConfigRow65* occupant = RowOf(current);
    if (occupant && occupant->GetPriority() >= row->GetPriority()) return false;
    active_.erase(current);
  }
  current = id;
  active_.insert(id);
  MaterialCache::GetInstance().Ensure(id);
  return true;
}

void ScreenEffectSlots::SetFloat(int32_t id, int propertyId, float value) {
  MaterialCache::GetInstance().SetFloat(id, propertyId, value);
}

void ScreenEffectSlots::SetColor(int32_t id, int propertyId, engine::Color colour) {
  MaterialCache::GetInstance().SetColor(id, propertyId, colour);
}

void ScreenEffectSlots::Fill(std::vector<engine::Ref<engine::Material>>& list, const Bank& bank) {
  list.clear();
  for (int32_t id : bank) {
    if (id > 0) list.push_back(MaterialCache::GetInstance().Get(id));
  }
}

void ScreenEffectSlots::Copy(std::vector<ScreenEffect>& list, const Bank& bank) {
  list.clear();
  for (int32_t id : bank) {
    if (id <= 0) continue;
    if (const config::ConfigRow65* row = RowOf(id)) list.push_back({MaterialCache::GetInstance().Get(id), row});
  }
}

void ScreenEffectSlots::Clear() {
  active_.clear();
  second_.fill(0);
  first_.fill(0);
}

std::vector<const config::ConfigRow65*> ScreenEffectSlots::Fill(const Bank& bank) {
  std::vector<const config::ConfigRow65*> rows;
  for (int32_t id : bank) {
    if (id <= 0) continue;
    if (const config::ConfigRow65* row = RowOf(id)) rows.push_back(row);
  }
  return rows;
}

std::string ScreenEffectSlots::ToString() const {
  std::string text = "first: ";
  for (int32_t id : first_) text += std::to_string(id) + ",";
  text += " second: ";
  for (int32_t id : second_) text += std::to_string(id) + ",";
  return text;
}

}  // namespace kestrel::session
