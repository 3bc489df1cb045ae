#pragma once
// Where a placed explosive would sit: the aim ray finds a surface, surfaces
// that may not take a charge are refused, the surface counts as a wall or a
// floor by its kind, the charge's rotation and position follow the normal and
// the offsets, a wall charge is fitted to the ground below it, its four
// corners must rest on the surface and its box must be free. A pure query
// of the physics scene, repeated while the player aims: it keeps no state
// and allocates nothing per call. Main thread only.

#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "engine/physics/Physics.h"
#include "world/queries/ExplosiveInstallQuery.h"

namespace kestrel::world {

class ExplosiveInstallCheck {
 public:
  static constexpr float kMaxDistance = 3.0f;
  /// The object whose hit refuses the charge outright.
  static constexpr const char* kRefusingObjectName = "NoCharge";
  static constexpr int kBlockerBitKinds = 6;

  static bool Check(const ExplosiveInstallInput& input, ExplosiveInstallResult& result);

  static bool FindSurface(const ExplosiveInstallInput& input, ExplosiveInstallResult& result, engine::Vector3& point,
                          engine::Vector3& normal);
  static bool ClassifySurface(const ExplosiveInstallInput& input, ExplosiveInstallResult& result,
                              const engine::RaycastHit& hit);
  static bool IsWithinReach(const ExplosiveInstallInput& input, const engine::RaycastHit& hit, bool flat);
  static bool IsBlockerNear(const ExplosiveInstallInput& input, const engine::RaycastHit& hit);
  static bool FitPlacement(const ExplosiveInstallInput& input, ExplosiveInstallResult& result, engine::Vector3 point,
                           engine::Vector3 normal);
  /// The rotation whose local x, y and z are right, up and forward.
  static engine::Quaternion BuildRotation(engine::Vector3 right, engine::Vector3 up, engine::Vector3 forward);
  static bool AreCornersSupported(const ExplosiveInstallInput& input, engine::Vector3 point, engine::Vector3 normal,
                                  bool flat);
  static bool IsFlatKind(int kind) { return kind == 1 || kind == 7; }
};

}  // namespace kestrel::world
