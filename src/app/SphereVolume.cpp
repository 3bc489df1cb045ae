#include "app/SphereVolume.h"

#include <algorithm>

#include "app/boot/AppContext.h"
#include "app/boot/MusicState.h"
#include "core/Log.h"
#include "engine/Transform.h"
#include "ui/AudioHelper.h"
#include "util/TeamRegistry.h"

namespace kestrel::app {

void SphereVolume::SetRadius(float radius) {
  radius_ = radius;
  Refresh();
}

void SphereVolume::Refresh() {
  world::TagList::Refresh();
  const engine::Transform& t = *transform();
  worldCenter_ = t.position() + t.rotation() * centerOffset;
  const engine::Vector3 scale = t.lossyScale();
  worldRadius_ = radius_ * std::max({scale.x, scale.y, scale.z});
  worldRadiusSquared_ = worldRadius_ * worldRadius_;
  if (alwaysEvaluate) found_.clear();
}

void SphereVolume::Release() {
  world::TagList::Release();
  found_.clear();
}

bool SphereVolume::ContainsPoint(float x, float y, float z) {
  const engine::Vector3 d = engine::Vector3(x, y, z) - worldCenter_;
  return d.x * d.x + d.y * d.y + d.z * d.z < worldRadiusSquared_;
}

bool SphereVolume::ContainsAny(world::IGridObserver* observer) {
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

void ResultMusic::Play() { Play(&AppContext::GetInstance().GetTeamRegistry()); }

void ResultMusic::Play(const util::TeamRegistry* teams) {
  if (teams == nullptr) {
    Log::Error("The result music has no team registry to read");
    return;
  }
  ui::AudioHelper::PostEvent(teams->IsAhead() ? kAheadEvent : kBehindEvent, MusicState::GetEmitter());
}

}  // namespace kestrel::app
