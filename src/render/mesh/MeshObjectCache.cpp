/*
 * Keeps built mesh objects by key, and holds the next allowed time of a periodic check. An entry
 * can outlast its object, so lookups and counts test the reference itself, not just the key's
 * presence.
 */
#include "render/mesh/MeshObjectCache.h"

#include <limits>

#include "render/mesh/MeshCopies.h"

namespace kestrel::render {

namespace {
std::unordered_map<std::string, engine::Ref<engine::Object>>& Cache() {
  static std::unordered_map<std::string, engine::Ref<engine::Object>> cache;
  return cache;
}
double& NextRun() {
  static double next = -std::numeric_limits<double>::infinity();
  return next;
}
}  // namespace

void MeshObjectCache::Add(const std::string& key, engine::Ref<engine::Object> object) {
  auto& slot = Cache()[key];
  // Adding the object already kept under this key must not destroy it, hence the comparison.
  if (slot && slot != object) engine::Object::Destroy(slot);
  slot = std::move(object);
}

engine::Ref<engine::Object> MeshObjectCache::Find(const std::string& key) {
  auto it = Cache().find(key);
  return it != Cache().end() && it->second ? it->second : nullptr;
}

int MeshObjectCache::Count() {
  int live = 0;
  for (const auto& [key, object] : Cache()) live += object ? 1 : 0;
  return live;
}

void MeshObjectCache::DestroyAll() {
  // Moved out first, so the cache is already empty while the objects are destroyed; clear then
  // puts the moved-from map in a known state.
  auto cache = std::move(Cache());
  Cache().clear();
  for (auto& [key, object] : cache) {
    if (object) engine::Object::Destroy(object);
  }
  MeshCopySet::DestroyAll();
}

bool ModelUtilities::TryBeginPeriodicCheck(double now, double intervalSeconds) {
  if (now < NextRun()) return false;
  // A negative interval counts as 0.
  NextRun() = now + (intervalSeconds > 0 ? intervalSeconds : 0);
  return true;
}

void ModelUtilities::ResetThrottle() { NextRun() = -std::numeric_limits<double>::infinity(); }

double ModelUtilities::GetNextRunTime() { return NextRun(); }

}  // namespace kestrel::render
