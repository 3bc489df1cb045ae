/*
 * Looks up components by id in one process-wide map, answering an unknown id with a null reference
 * and adding no entry.
 */
#include "core/StateRegistry.h"

namespace kestrel {

engine::Ref<engine::Component> StateRegistry::Find(int64_t id) {
  auto it = Entries().find(id);
  return it == Entries().end() ? engine::Ref<engine::Component>() : it->second;
}

std::unordered_map<int64_t, engine::Ref<engine::Component>>& StateRegistry::Entries() {
  // Never deleted, so a lookup during static destruction still finds a live map.
  static auto* entries = new std::unordered_map<int64_t, engine::Ref<engine::Component>>();
  return *entries;
}

}  // namespace kestrel
