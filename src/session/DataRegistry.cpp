/*
 * Files shared entries by id and runtime class, and separately keeps change handlers by event id
 * and then entry id. The two parts do not call each other: adding or replacing an entry notifies
 * nobody, so the code that changes an entry has to call Notify. Lookups create nothing, except
 * GetPlayerEntry, which adds the entry it cannot find.
 */
#include "session/DataRegistry.h"

#include "core/Log.h"
#include "core/TypeName.h"

namespace kestrel::session {

void TypedEntrySet::Set(std::shared_ptr<DataEntry> entry) {
  // typeid on a reference to a polymorphic object gives its runtime class, which becomes the key.
  // The entry must not be null; DataRegistry::Add checks that.
  const DataEntry& e = *entry;
  const std::type_index type(typeid(e));
  if (entries_.count(type) != 0) Log::Error("DataRegistry: an entry replaces the one of type " + TypeName(type));
  entries_.insert_or_assign(type, std::move(entry));
}

std::shared_ptr<DataEntry> TypedEntrySet::TryGet(std::type_index type) const {
  auto it = entries_.find(type);
  return it == entries_.end() ? nullptr : it->second;
}

void DataRegistry::Add(int id, std::shared_ptr<DataEntry> entry) {
  if (!entry) {
    Log::Error("DataRegistry: no entry to add for id " + std::to_string(id));
    return;
  }
  sets_[id].Set(std::move(entry));
}

std::shared_ptr<DataEntry> DataRegistry::Get(int id, std::type_index type) const {
  auto it = sets_.find(id);
  return it == sets_.end() ? nullptr : it->second.TryGet(type);
}

bool DataRegistry::Has(int id, std::type_index type) const {
  auto it = sets_.find(id);
  return it != sets_.end() && it->second.Contains(type);
}

std::shared_ptr<PlayerRegistryEntry> DataRegistry::GetPlayerEntry(int id) {
  auto entry = Get<PlayerRegistryEntry>(id);
  if (!entry) {
    entry = std::make_shared<PlayerRegistryEntry>();
    // The set and the caller share the one object, so changes made through the returned pointer
    // are seen by later lookups.
    Add(id, entry);
  }
  return entry;
}

ChangeNotifier& ChangeNotifier::Instance() {
  // Never deleted, so handlers can still be removed while other static objects are being
  // destroyed.
  static auto* instance = new ChangeNotifier();
  return *instance;
}

void ChangeNotifier::Subscribe(int entryId, int eventId, const Handler& handler) {
  Handler& holder = Instance().tables_[eventId][entryId];
  holder = holder + handler;
}

void ChangeNotifier::Unsubscribe(int entryId, int eventId, const Handler& handler) {
  auto& tables = Instance().tables_;
  auto table = tables.find(eventId);
  if (table == tables.end()) return;
  auto holder = table->second.find(entryId);
  if (holder == table->second.end()) return;
  holder->second = holder->second - handler;
  // The table itself stays, even when empty.
  if (holder->second.size() == 0) table->second.erase(holder);
}

void ChangeNotifier::Notify(int entryId, int eventId) {
  auto& tables = Instance().tables_;
  auto table = tables.find(eventId);
  if (table == tables.end()) return;
  auto holder = table->second.find(entryId);
  if (holder == table->second.end()) return;
  const Handler handler = holder->second;  // a handler may unsubscribe while running
  handler(entryId);
}

size_t ChangeNotifier::HandlerCount(int entryId, int eventId) {
  auto& tables = Instance().tables_;
  auto table = tables.find(eventId);
  if (table == tables.end()) return 0;
  auto holder = table->second.find(entryId);
  return holder == table->second.end() ? 0 : holder->second.size();
}

}  // namespace kestrel::session
