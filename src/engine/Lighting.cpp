/*
 * Holds one ambient probe for the whole program; setting or resetting it also changes what earlier
 * returned references read.
 */
#include "engine/Lighting.h"

namespace kestrel::engine {
namespace {
SphericalHarmonicsL2& Probe() {
  static SphericalHarmonicsL2 probe;
  return probe;
}
}  // namespace

const SphericalHarmonicsL2& RenderSettings::ambientProbe() { return Probe(); }
void RenderSettings::SetAmbientProbe(const SphericalHarmonicsL2& probe) { Probe() = probe; }
void RenderSettings::Reset() { Probe() = SphericalHarmonicsL2{}; }

}  // namespace kestrel::engine
