#include "world/grid/SphereVolume.h"

#include <algorithm>

#include "engine/Transform.h"

namespace kestrel::world {

void SphereVolume::SetRadius(float radius) {
  radius_ = radius;
  Refresh();
}

void SphereVolume::Refresh() {
  TagList::Refresh();
  const engine::Transform& t = *transform();
  worldCenter_ = t.position() + t.rotation() * centerOffset;
  const engine::Vector3 scale = t.lossyScale();
  worldRadius_ = radius_ * std::max({scale.x, scale.y, scale.z});
  worldRadiusSquared_ = worldRadius_ * worldRadius_;
  if (alwaysEvaluate) found_.clear();
}

void SphereVolume::Release() {
  TagList::Release();
  found_.clear();
}

bool SphereVolume::ContainsPoint(float x, float y, float z) {
  const engine::Vector3 d = engine::Vector3(x, y, z) - worldCenter_;
  return d.x * d.x + d.y * d.y + d.z * d.z < worldRadiusSquared_;
}

bool SphereVolume::ContainsAny(IGridObserver* observer) {
  if (observer == nullptr) return false;
  const std::vector<engine::Vector3>* points = observer->GetWorldPoints();
  if (points == nullptr) return false;
  for (const engine::Vector3& p : *points) {
    if (!ContainsPoint(p.x, p.y, p.z)) continue;
    if (std::find(found_.begin(), found_.end(), observer) == found_.end()) found_.push_back(observer);
    return true;
  }
  return false;
}

}  // namespace kestrel::world
