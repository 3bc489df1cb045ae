#pragma once
// Layer names: the engine's built-in layers (0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI") and the project's own, set by name
// for layers 8 to 31. Main thread only.

#include <string>
#include <initializer_list>
#include <string_view>

namespace kestrel::engine {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  static constexpr int kFirstUserLayer = 8;

  /// The layer of a name, or -1 when no layer has it.
  static int NameToLayer(std::string_view name);
  /// The name of a layer; empty for an unnamed layer or a number outside 0 to 31.
  static std::string LayerToName(int layer);
  /// Names a user layer (8 to 31); false for any other layer.
  static bool SetLayerName(int layer, std::string name);
  /// The mask of the named layers that exist.
  static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace kestrel::engine
