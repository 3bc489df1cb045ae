#pragma once
// A place on a map wall that an item is held against (the wall
// reinforcement's targets): seen within reach and close to the aim it can be
// worked on, from whichever side of its face the character looks from; the
// character then stands off the face on that side, facing it. Its kind (0 to
// 2) is the map's. Main thread only.

#include <memory>

#include "character/OperableTargets.h"
#include "engine/Behaviour.h"

namespace kestrel::world {

class InteractPoint final : public engine::Behaviour, public character::InteractTarget {
 public:
  int64_t targetId = 0;
  int32_t kind = 0;
  /// The furthest eye distance (m) and the widest angle off the aim (degrees) at which it is in reach.
  float reach = 2.0f;
  float maxAngle = 35.0f;
  /// How far in front of the face the character stands to work on it (m).
  float standOff = 0.6f;

  int64_t GetTargetId() const override { return targetId; }
  bool IsInReach(engine::Vector3 position, engine::Vector3 eye, engine::Vector3 aim) const override;
  /// Facing the face from the side the aim comes from (level).
  engine::Quaternion GetOperateRotation(const engine::Quaternion& aim) const override;
  /// The stand-off point on that side, at the point's own height.
  engine::Vector3 GetOperatePosition(const engine::Quaternion& aim) const override;
  int32_t GetTargetKind() const override { return kind; }
  /// Its boxes watch character bodies, so the sensor of a character that comes near reports it to the items.
  void Start() override;

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new InteractPoint(*this));
  }

 private:
  /// The face's normal toward the side the aim comes from (level, unit).
  engine::Vector3 FacingSide(const engine::Quaternion& aim) const;
};

}  // namespace kestrel::world
