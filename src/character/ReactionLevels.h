#pragma once
// The distance reaction level of a reactive body (characters, scene items):
// 1 near, 2 middle, 3 far from where something went off, kept while the
// level's reaction clip of the shake settings (battle::CameraShakeSettings)
// lasts. The level and its time are the body's reaction index and time.
// Main thread only.

#include "character/core/MotionBody.h"
#include "engine/Vector.h"

namespace kestrel::battle {
class CameraShakeSettings;
}

namespace kestrel::character {

class ReactionLevels {
 public:
  ReactionLevels() = delete;

  /// Takes the level and restarts its time when the settings hold a clip for
  /// it; otherwise nothing changes. Null settings: the loaded asset.
  static void SetReactionLevel(ReactiveBody& body, int level, const battle::CameraShakeSettings* settings = nullptr);
  /// The level by the distance from the point to the body's position, strict
  /// on both sides: a distance equal to a threshold changes nothing.
  static void UpdateDistanceLevel(ReactiveBody& body, const engine::Vector3& point,
                                  const battle::CameraShakeSettings* settings = nullptr);
  /// The body's per-frame step, then the level's time runs on by the frame
  /// time; past its clip's length the level and time return to 0.
  static void UpdateReaction(ReactiveBody& body, const battle::CameraShakeSettings* settings = nullptr);
};

/// A motion body made for its owner.
class OwnedMotionBody : public MotionBody {
 public:
  explicit OwnedMotionBody(ISessionObject* owner) { SetOwner(owner); }
};

}  // namespace kestrel::character
