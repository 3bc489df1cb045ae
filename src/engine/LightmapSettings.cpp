/*
 * Keeps the lightmap list and mode in one function-local static, built on first use, that all the
 * methods share. SetLightmaps swaps the whole list and leaves the mode alone, so element
 * references from lightmaps() don't survive it.
 */
#include "engine/LightmapSettings.h"

#include <utility>

namespace kestrel::engine {

namespace {
struct LightmapState {
  std::vector<LightmapData> lightmaps;
  int mode = LightmapSettings::kNonDirectional;
};
LightmapState& State() {
  static LightmapState state;
  return state;
}
}  // namespace

const std::vector<LightmapData>& LightmapSettings::lightmaps() { return State().lightmaps; }
void LightmapSettings::SetLightmaps(std::vector<LightmapData> lightmaps) { State().lightmaps = std::move(lightmaps); }
int LightmapSettings::lightmapsMode() { return State().mode; }
void LightmapSettings::SetLightmapsMode(int mode) { State().mode = mode; }
void LightmapSettings::Reset() { State() = LightmapState{}; }

}  // namespace kestrel::engine
