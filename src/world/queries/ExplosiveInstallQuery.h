#pragma once
// What the explosive install check is asked and what it answers: plain
// records, so that the items filling them need not see the check itself.

#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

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

}  // namespace kestrel::world
