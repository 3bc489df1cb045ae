#pragma once
// Lights with their bake output, a least terrain (its lightmap assignment),
// and the scene's ambient probe as second-order spherical harmonics. Nothing
// is lit: what the game sets is what it reads back. Main thread only.

#include <array>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Vector.h"

namespace kestrel::engine {

/// How a light was baked. The bake type uses the engine's values (1 baked,
/// 2 mixed, 4 realtime); -1 for an index or channel means none.
struct LightBakingOutput {
  int probeOcclusionLightIndex = -1;
  int occlusionMaskChannel = -1;
  int lightmapBakeType = 4;
  int mixedLightingMode = 0;
  bool isBaked = false;
};

class Light final : public Behaviour {
 public:
  LightBakingOutput bakingOutput;
  Color color{1, 1, 1, 1};
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Light(*this)); }
};

/// Only what baked lighting assigns: the lightmap index (-1 none, 65534 and
/// above reserved) and where in it (scale x, y and offset x, y).
class Terrain final : public Behaviour {
 public:
  int lightmapIndex = -1;
  Vector4 lightmapScaleOffset{1, 1, 0, 0};
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Terrain(*this)); }
};

/// Nine coefficients for each of the red, green and blue channels,
/// addressed [channel, coefficient]; out-of-range addresses raise std::out_of_range.
struct SphericalHarmonicsL2 {
  std::array<std::array<float, 9>, 3> coefficients{};
  float& operator()(int channel, int coefficient) {
    return coefficients.at(static_cast<size_t>(channel)).at(static_cast<size_t>(coefficient));
  }
  float operator()(int channel, int coefficient) const {
    return coefficients.at(static_cast<size_t>(channel)).at(static_cast<size_t>(coefficient));
  }
  bool operator==(const SphericalHarmonicsL2&) const = default;
};

class RenderSettings {
 public:
  static const SphericalHarmonicsL2& ambientProbe();
  static void SetAmbientProbe(const SphericalHarmonicsL2& probe);
  /// An all-zero probe (tests start from here).
  static void Reset();
};

}  // namespace kestrel::engine
