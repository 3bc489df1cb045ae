#pragma once
// Networked physics objects' bodies switched between simulated and driven by
// the game, and placed; the physics stepper is told which bodies move (a
// moving body keeps it on fine steps). Main thread only.

#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "engine/physics/Rigidbody.h"

namespace kestrel::world {

class RigidbodyUtil {
 public:
  /// Physical: an active body of the stepper, not kinematic, continuous
  /// collision detection, collisions on. Otherwise: no longer active,
  /// discrete detection, kinematic, collisions off. A null body does nothing.
  static void SetPhysical(const engine::Ref<engine::Rigidbody>& body, bool physical);
  /// True when the body is not kinematic (false for none).
  static bool IsPhysical(const engine::Ref<engine::Rigidbody>& body);
  /// The body and its transform at the pose with the velocity, without
  /// waiting for the transform sync; the body becomes active (not physical).
  static void Place(const engine::Ref<engine::Rigidbody>& body, engine::Vector3 position, engine::Quaternion rotation,
                    engine::Vector3 velocity);
};

}  // namespace kestrel::world
