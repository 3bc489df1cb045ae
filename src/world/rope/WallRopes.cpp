#include "world/rope/WallRopes.h"

#include <unordered_map>

#include "world/rope/RopeArea.h"
#include "world/rope/RopeTargetFinder.h"
#include "engine/Transform.h"
#include "world/rope/RopeWall.h"

namespace kestrel::world {

engine::Vector3 WallRope::GetEndA() const { return engine::IsAlive(wall_.get()) ? wall_->GetSpanStart() : engine::Vector3{}; }
engine::Vector3 WallRope::GetEndB() const { return engine::IsAlive(wall_.get()) ? wall_->GetSpanEnd() : engine::Vector3{}; }

float WallRope::GetPointHeight(const engine::Vector3& position) const {
  if (!engine::IsAlive(wall_.get())) return 0;
  return RopeTargetFinder::PointAtHorizontalProjection(position, wall_->GetSpanStart(), wall_->GetSpanEnd()).y;
}

bool WallLaunchTarget::IsInFront(const engine::Vector3& point) const {
  if (!engine::IsAlive(wall_.get())) return false;
  return wall_->transform()->InverseTransformPoint(point).z > 0;
}

namespace {
// One object per id, re-pointed at the wall found now (none for an id without a live wall).
template <class T>
T* OfWall(std::unordered_map<int32_t, T>& kept, int32_t id) {
  engine::Ref<RopeWall> wall = RopeAreaRegistry::FindWall(id);
  if (!engine::IsAlive(wall.get())) return nullptr;
  auto it = kept.try_emplace(id, wall).first;
  it->second.SetWall(wall);
  return &it->second;
}
}  // namespace

void InstallCharacterRopes() {
  character::Character::SetRopeLookup([](int32_t id) -> character::IRopeObject* {
    static std::unordered_map<int32_t, WallRope> ropes;
    return OfWall(ropes, id);
  });
  // A rope target id is a wall's area id, as a rope id is.
  character::RemoteRopeModule::SetTargetLookup([](int32_t id) -> character::IRopeLaunchTarget* {
    static std::unordered_map<int32_t, WallLaunchTarget> targets;
    return OfWall(targets, id);
  });
}

}  // namespace kestrel::world
