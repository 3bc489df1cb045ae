#pragma once
// Where a placed explosive would sit: the aim ray finds a surface, surfaces
// that may not take a charge are refused, the surface counts as a wall or a
// floor by its kind, the charge's rotation and position follow the normal and
// the offsets, a wall charge is fitted to the ground below it, its four
// corners must rest on the surface and its box must be free. A pure query
// of the physics scene, repeated while the player aims: it keeps no state
// and allocates nothing per call. Main thread only.

#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "engine/physics/Physics.h"

namespace kestrel::world {

struct ExplosiveInstallInput {
  engine::Ray aimRay;
  /// No ground fit, no corner test, no wall reach limit; walls use FreeWallOffset.
  bool SkipGroundFit = false;
  /// 1 and 3 have their own floor reach; 3 the B offsets and ground height;
  /// 19 and 28 turn wall charges half round about their forward axis.
  int Variant = 0;
  float ProbeRadius = 0.1f;
  int RayLayers = 0;
  int BoxLayers = 0;
  /// Bit k: surface kind k may take the charge; bit 6 also skips the blocker test.
  int AllowedSurfaceKinds = 0;
  float FlatReachA = 0, FlatRiseA = 0, FlatReachB = 0, FlatRiseB = 0;
  float WallReach = 0;
  float MinGroundHeight = 0;
  float HeightWindow = 0;
  float MinGroundHeightB = 0;
  int BlockerLayers = 0;
  /// Carried for the filler's model offset; the check does not read it.
  engine::Vector3 ModelOffset;
  engine::Vector3 HalfExtents;
  float SurfaceGap = 0;
  float GroundLift = 0;
  engine::Vector3 WallOffset, WallOffsetB, FloorOffsetB, FloorOffset, FreeWallOffset;
  float CornerRayExtra = 0;
  /// Carried for the filler's body aim pitch; the check does not read it.
  float AimPitch = 0;
  /// Ground hits on colliders with these tags are ignored.
  std::vector<std::string> IgnoreTagList;
};

struct ExplosiveInstallResult {
  bool ok = false;
  engine::Vector3 surfacePoint;
  engine::Quaternion rotation{0, 0, 0, 0};
  engine::Vector3 position;
  int surfaceKind = 0;
  /// 2 nothing suitable found, 1 refused, 0 success.
  int status = 0;
};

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
