#pragma once
// The tool config of an item installed on the level's mount points: the
// install and retrieve timings (seconds), the box the installed object
// occupies, the aim blend times and the operations and hints its button
// offers.

#include <cstdint>

#include "engine/ScriptableObject.h"
#include "settings/ToolAssets.h"

namespace kestrel::settings {

class MountDeployableConfig final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "MountDeployableConfig";
  /// The install action's length, the time into it at which the object is placed, the pose blends at
  /// its start.
  float InstallDuration = 2.0f;
  float InstallPoint = 1.2f;
  float InstallBlend = 0.4f;
  /// The retrieve action's length and the time into it at which the retrieval is reported.
  float RetrieveDuration = 1.5f;
  float RetrievePoint = 1.0f;
  /// The installed object's box, local to a mount pose (the place check and the retrieve box).
  ToolBounds PlacementBounds{{0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}};
  float AimOnSeconds = 0.2f;
  float AimOffSeconds = 0.2f;
  /// The operation the place button shows, and the hints shown while ready with and without a point.
  int32_t PlaceOperationA = 0;
  int32_t PlaceOperationB = 0;
  int32_t ReadyHintWithPoint = 0;
  int32_t ReadyHintWithoutPoint = 0;

  template <class A>
  void Fields(A& a) {
    a("InstallDuration", InstallDuration);
    a("InstallPoint", InstallPoint);
    a("InstallBlend", InstallBlend);
    a("RetrieveDuration", RetrieveDuration);
    a("RetrievePoint", RetrievePoint);
    a("PlacementBounds", PlacementBounds);
    a("AimOnSeconds", AimOnSeconds);
    a("AimOffSeconds", AimOffSeconds);
    a("PlaceOperationA", PlaceOperationA);
    a("PlaceOperationB", PlaceOperationB);
    a("ReadyHintWithPoint", ReadyHintWithPoint);
    a("ReadyHintWithoutPoint", ReadyHintWithoutPoint);
  }
};

}  // namespace kestrel::settings
