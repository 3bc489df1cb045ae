#pragma once
// Settings shared by the resource manager and the bundle cache.

#include "core/Singleton.h"

namespace kestrel::app {

class ResourceSettings final : public Singleton<ResourceSettings> {
 public:
  /// Seconds an unreferenced cache entry or bundle waits before it is released.
  float ReleaseDelay = 0.0f;

 private:
  friend class Singleton<ResourceSettings>;
  ResourceSettings() = default;
};

}  // namespace kestrel::app
