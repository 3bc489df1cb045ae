#pragma once
// Files the zone devices' zones with the running battle's zone registry, so
// the zone queries see them. Main thread only.

#include "ecs/PackedId.h"
#include "world/scene_objects/PlacedDevices.h"

namespace kestrel::app {

class DeviceZones {
 public:
  /// Installs Add and Remove as the zone devices' sink, and Clear as the registry's cleared hook.
  static void Install();
  /// Forgets every zone (the registry destroyed them all as the battle ended).
  static void Clear();
  /// Files the zone with the battle's registry; false when the battle holds a zone for the
  /// object already. Without a running battle nothing is filed and the device keeps its colliders.
  static bool Add(const world::ZoneEntry& entry);
  /// Takes the object's zone out of the registry (which destroys its colliders); unknown ids do nothing.
  static void Remove(ecs::PackedId objectId);
  /// The zones filed and not yet removed.
  static size_t Count();
};

}  // namespace kestrel::app
