/*
 * Keeps the registered map areas in a list and looks up the one that holds a point.
 */
#include "character/local_agent/AreaSystem.h"

#include <algorithm>

namespace kestrel::character {

AreaSystem& AreaSystem::GetInstance() {
  // Never deleted, so it stays usable during static destruction.
  static AreaSystem* instance = new AreaSystem();
  return *instance;
}

int32_t AreaSystem::Register(int32_t areaId, const engine::Bounds& bounds, int32_t zone1, int32_t zone2, int32_t zone3,
                             int32_t nameId) {
  Area area;
  area.handle = nextHandle_++;
  area.areaId = areaId;
  area.bounds = bounds;
  area.zoneValues[0] = zone1;
  area.zoneValues[1] = zone2;
  area.zoneValues[2] = zone3;
  area.nameId = nameId;
  areas_.push_back(area);
  return area.handle;
}

void AreaSystem::Unregister(int32_t handle) {
  areas_.erase(std::remove_if(areas_.begin(), areas_.end(), [handle](const Area& a) { return a.handle == handle; }),
               areas_.end());
}

// Where boxes overlap, the one registered first wins. The result points into the vector, so use it
// before the next Register, Unregister or Clear.
const AreaSystem::Area* AreaSystem::Find(const engine::Vector3& point) const {
  for (const Area& a : areas_)
    if (a.bounds.Contains(point)) return &a;
  return nullptr;
}

}  // namespace kestrel::character
