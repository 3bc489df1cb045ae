#pragma once
// How a controller spawns and launches the object of a thrown item (grenade,
// device, throwable tool): it starts a launch distance ahead of the view
// point along the aim, gets a packed id from the agent, is made by the scene
// object factory, filed with the battle's world objects and launched along
// the aim; the caller's callback hears where it started. Keeps nothing.
// Main thread only.

#include <cstdint>
#include <functional>

#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {
class IWorldObject;
}

namespace kestrel::character {

class EquipmentController;

class ThrowController {
 public:
  /// Start position, start rotation's Euler angles in degrees, the object's id.
  using Callback = std::function<void(const engine::Vector3&, const engine::Vector3&, ecs::PackedId)>;
  struct Pose {
    engine::Vector3 Position;
    engine::Quaternion Rotation = engine::Quaternion::identity();
  };
  /// The object kind that always starts unrotated.
  static constexpr int32_t kUnrotatedKind = 20;

  /// The launch point's rotation comes from the item's view unless identityRotation;
  /// a view without a launch point is logged and gives the identity.
  static Pose GetLaunchPose(EquipmentController& controller, bool identityRotation);
  /// Launches the registered object of the id (a missing one is logged), then runs the callback.
  static void Launch(EquipmentController& controller, ecs::PackedId id, const Callback& callback,
                     const engine::Vector3& position, const engine::Quaternion& rotation);
  /// The new object, or null (logged, nothing registered or launched) when none could be made.
  static battle::IWorldObject* SpawnProjectile(EquipmentController& controller, int32_t objectKind,
                                               const Callback& callback);
};

}  // namespace kestrel::character
