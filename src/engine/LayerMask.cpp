/*
 * Maps layer names to numbers and back through one static table of 32 names, where an empty string
 * marks an unnamed layer.
 */
#include "engine/LayerMask.h"

#include <array>

namespace kestrel::engine {

namespace {
std::array<std::string, LayerMask::kLayerCount>& Names() {
  static std::array<std::string, LayerMask::kLayerCount> names = [] {
    std::array<std::string, LayerMask::kLayerCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Without this, an empty name would match layer 3, which has no name.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i) {
    // When two layers share a name, the lowest number wins.
    if (Names()[static_cast<size_t>(i)] == name) return i;
  }
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  return layer >= 0 && layer < kLayerCount ? Names()[static_cast<size_t>(layer)] : std::string();
}

bool LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < kFirstUserLayer || layer >= kLayerCount) return false;
  Names()[static_cast<size_t>(layer)] = std::move(name);
  return true;
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (std::string_view name : names) {
    const int layer = NameToLayer(name);
    // Unknown names add no bit; "Default" and "UI" give 1 | 32 = 33.
    if (layer >= 0) mask |= 1 << layer;
  }
  return mask;
}

}  // namespace kestrel::engine
