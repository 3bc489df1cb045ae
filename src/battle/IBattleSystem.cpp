/*
 * Keeps a static map from type id to a borrowed pointer; Add refuses an id that is taken, so the
 * holder must be removed before another object with its id can be listed.
 */
#include "battle/IBattleSystem.h"

#include <string>

#include "core/Log.h"

namespace kestrel::battle {
namespace {
std::map<int32_t, IBattleSystem*>& Systems() {
  static std::map<int32_t, IBattleSystem*> systems;
  return systems;
}
}  // namespace

bool BattleSystemList::Add(IBattleSystem* system) {
  if (!system) {
    Log::Error("battle systems: a null system was not listed");
    return false;
  }
  const int32_t id = system->GetSystemTypeId();
  if (!Systems().emplace(id, system).second) {
    Log::Error("battle systems: type " + std::to_string(id) + " is listed already");
    return false;
  }
  return true;
}

// Matched by pointer, not by id, so an object refused as a duplicate cannot unlist the one that
// holds the id.
void BattleSystemList::Remove(const IBattleSystem* system) {
  for (auto it = Systems().begin(); it != Systems().end(); ++it) {
    if (it->second == system) {
      Systems().erase(it);
      return;
    }
  }
}

const std::map<int32_t, IBattleSystem*>& BattleSystemList::All() { return Systems(); }

}  // namespace kestrel::battle
