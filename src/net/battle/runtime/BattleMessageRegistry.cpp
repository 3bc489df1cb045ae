/*
 * Guards the id table with one mutex, so handlers can be filed, looked up and removed from
 * different threads; Add refuses a null handler or a taken id.
 */
#include "net/battle/runtime/BattleMessageRegistry.h"

namespace kestrel::net {

bool BattleMessageRegistry::Add(uint32_t id, const IBattleHandlerObject* owner, std::shared_ptr<const IMessageHandler> handler) {
  if (!handler) return false;
  std::lock_guard lock(mutex_);
  return entries_.try_emplace(id, Entry{owner, std::move(handler)}).second;
}

// mutex_ is not held here, because the object calls back into Add, which locks it.
void BattleMessageRegistry::RegisterHandlers(IBattleHandlerObject* object) {
  if (object) object->RegisterHandlers(*this);
}

void BattleMessageRegistry::RegisterStaticHandlers(void (*registerAll)(BattleMessageRegistry&)) {
  if (registerAll) registerAll(*this);
}

// Messages already parsed keep the handler Find gave them. A null owner removes the static
// handlers.
void BattleMessageRegistry::UnregisterHandlers(const IBattleHandlerObject* owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [owner](const auto& e) { return e.second.owner == owner; });
}

std::shared_ptr<const IMessageHandler> BattleMessageRegistry::Find(uint32_t id) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.handler;
}

size_t BattleMessageRegistry::Count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace kestrel::net
