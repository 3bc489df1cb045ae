#pragma once
// Mesh objects built during a battle (combined meshes, copies), kept by key so
// a second request reuses the first; the battle's teardown destroys them all.

#include <string>
#include <unordered_map>

#include "engine/Object.h"

namespace kestrel::render {

class MeshObjectCache {
 public:
  /// Keeps `object` under `key`; an object already kept there is destroyed first.
  static void Add(const std::string& key, engine::Ref<engine::Object> object);
  /// The live object of `key`, or null.
  static engine::Ref<engine::Object> Find(const std::string& key);
  static int Count();
  /// Also every mesh copy set's copies (MeshCopySet::DestroyAll).
  static void DestroyAll();
};

/// The model utilities' periodic check runs at most once per interval; a
/// battle start resets the throttle so the first check runs at once.
class ModelUtilities {
 public:
  /// True when the check may run at `now` (seconds), and then not again before now + interval.
  static bool TryBeginPeriodicCheck(double now, double intervalSeconds);
  static void ResetThrottle();
  static double GetNextRunTime();
};

}  // namespace kestrel::render
