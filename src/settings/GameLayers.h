#pragma once
// The project's fixed render layers by role: entry 0 the normal character
// layer, 2 the local player's hidden-body layer, 4 the highlight layer.

#include <array>

namespace kestrel::settings {

class GameLayers {
 public:
  static constexpr int kCount = 5;
  /// The layer of entry `index`; 0 outside the table.
  static int Get(int index) { return index >= 0 && index < kCount ? Table()[static_cast<size_t>(index)] : 0; }
  static void Set(int index, int layer) {
    if (index >= 0 && index < kCount) Table()[static_cast<size_t>(index)] = layer;
  }

 private:
  static std::array<int, kCount>& Table() {
    static std::array<int, kCount> layers{8, 9, 10, 11, 12};
    return layers;
  }
};

}  // namespace kestrel::settings
