#pragma once
// The scene's baked lightmaps: per lightmap its colour texture and its
// shadow mask (either may be absent), which renderers name by index, and the
// lightmap mode. Switching a level's lighting replaces the list. Process-wide
// state, main thread only.

#include <vector>

#include "engine/Object.h"

namespace kestrel::engine {

struct LightmapData {
  Ref<Object> lightmapColor;
  Ref<Object> shadowMask;
};

class LightmapSettings {
 public:
  enum Mode { kNonDirectional = 0, kCombinedDirectional = 1 };
  static const std::vector<LightmapData>& lightmaps();
  static void SetLightmaps(std::vector<LightmapData> lightmaps);
  static int lightmapsMode();
  static void SetLightmapsMode(int mode);
  /// No lightmaps, non-directional (tests start from here).
  static void Reset();
};

}  // namespace kestrel::engine
