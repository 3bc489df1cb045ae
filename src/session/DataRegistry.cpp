#include "session/DataRegistry.h"

namespace kestrel::session {

void DataRegistry::Set(int id, std::type_index type, std::shared_ptr<DataEntry> entry) {
  if (!entry) {
    Remove(id, type);
    return;
  }
  entries_[id].insert_or_assign(type, std::move(entry));
}

std::shared_ptr<DataEntry> DataRegistry::Get(int id, std::type_index type) const {
  auto it = entries_.find(id);
  if (it == entries_.end()) return nullptr;
  auto found = it->second.find(type);
  return found == it->second.end() ? nullptr : found->second;
}

bool DataRegistry::Contains(int id, std::type_index type) const {
  auto it = entries_.find(id);
  return it != entries_.end() && it->second.count(type) != 0;
}

std::shared_ptr<PlayerRegistryEntry> DataRegistry::GetPlayerEntry(int id) {
  auto entry = Get<PlayerRegistryEntry>(id);
  if (!entry) {
    entry = std::make_shared<PlayerRegistryEntry>();
    Set<PlayerRegistryEntry>(id, entry);
  }
  return entry;
}

void DataRegistry::Remove(int id, std::type_index type) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  it->second.erase(type);
  if (it->second.empty()) entries_.erase(it);
}

}  // namespace kestrel::session
