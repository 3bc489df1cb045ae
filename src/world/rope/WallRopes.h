#pragma once
// The ropes a character hangs on are the scene's rope walls: a rope id is a
// wall's area id, its ends are the wall's span, and the rope point of a
// position is the span's point above or below it. Installing hands the
// lookup to the character layer. Main thread only.

#include <cstdint>

#include "character/core/Character.h"
#include "character/core/RemoteRopeModule.h"
#include "engine/Object.h"

namespace kestrel::world {

class RopeWall;

/// A rope wall seen as the rope a character hangs on.
class WallRope final : public character::IRopeObject {
 public:
  explicit WallRope(engine::Ref<RopeWall> wall) : wall_(std::move(wall)) {}
  engine::Vector3 GetEndA() const override;
  engine::Vector3 GetEndB() const override;
  float GetPointHeight(const engine::Vector3& position) const override;
  void SetWall(engine::Ref<RopeWall> wall) { wall_ = std::move(wall); }

 private:
  engine::Ref<RopeWall> wall_;
};

/// A rope wall as the target another player's rope launcher places its object at: a point is in
/// front of it on the positive local z side of the wall's transform.
class WallLaunchTarget final : public character::IRopeLaunchTarget {
 public:
  explicit WallLaunchTarget(engine::Ref<RopeWall> wall) : wall_(std::move(wall)) {}
  /// False once the wall is gone.
  bool IsInFront(const engine::Vector3& point) const override;
  void SetWall(engine::Ref<RopeWall> wall) { wall_ = std::move(wall); }

 private:
  engine::Ref<RopeWall> wall_;
};

/// Character::SetRopeLookup with the current rope area registry's walls
/// (none without a registry, for an unknown id or an area of another kind), and the remote rope
/// module's target lookup with the same walls.
void InstallCharacterRopes();

}  // namespace kestrel::world
