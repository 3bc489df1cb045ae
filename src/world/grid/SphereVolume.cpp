/*
 * Tests observers against a world-space sphere that Refresh derives from the transform, so a
 * change of place, scale or centerOffset counts only after the next Refresh. The grid's test
 * arrives through ContainsObject, goes on to ContainsAny and compares sample points with the
 * squared radius until one is inside. Observers found inside are also listed in found_ as plain
 * pointers, which ForgetObserver must remove before they die.
 */
#include "world/grid/SphereVolume.h"

#include <algorithm>

#include "engine/Transform.h"
#include "world/grid/VolumeGrid.h"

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
  // One factor keeps the shape a sphere: radius 0.5 with scale (1, 3, 2) gives 1.5, and 2.25
  // squared. centerOffset is rotated but not scaled.
  worldRadius_ = radius_ * std::max({scale.x, scale.y, scale.z});
  worldRadiusSquared_ = worldRadius_ * worldRadius_;
  if (alwaysEvaluate) found_.clear();
  if (!IsStatic()) return;
  // A zone that stands still is looked up by the grid's cells of its bounding box; a new box is entered afresh.
  const engine::Vector3 reach(worldRadius_, worldRadius_, worldRadius_);
  SetPoints({worldCenter_ - reach, worldCenter_ + reach});
  VolumeGrid& grid = VolumeGrid::GetInstance();
  // On a first enable Setup runs before AddVolume, so the zone is not registered yet and there is
  // nothing to refresh.
  if (grid.IsRegistered(this)) grid.RefreshVolume(this);
}

void SphereVolume::ForgetObserver(IGridObserver* observer) {
  TagList::ForgetObserver(observer);
  found_.erase(std::remove(found_.begin(), found_.end(), observer), found_.end());
}

bool SphereVolume::ContainsObject(ITaggedMember* member) {
  // The observers found inside are listed until the next refresh.
  return ContainsAny(dynamic_cast<IGridObserver*>(member));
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
