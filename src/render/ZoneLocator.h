#pragma once
// Which level zone holds a point. A level keeps its zones as the children of one
// container object; each child has a collider for its box and a `LevelZone` with its id.

#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/Vector.h"

namespace kestrel::render {

/// The id of a level zone, on the zone's object.
class LevelZone final : public engine::Behaviour {
 public:
  int32_t id = 0;
};

struct ZoneLocator {
  /// Name of the zone container child below a level's root.
  static constexpr const char* kContainerName = "Zones";
  /// Returned when the point is in no zone.
  static constexpr int32_t kNoZone = 100;

  /// Among the zones whose collider bounds contain the point, the one whose origin is nearest (the earlier
  /// child on a tie); its id, or `kNoZone` when it has no `LevelZone`, none contains the point, the level has
  /// no container or there is no root (logged).
  static int32_t FindZoneId(const engine::Component* root, engine::Vector3 point);
};

}  // namespace kestrel::render
