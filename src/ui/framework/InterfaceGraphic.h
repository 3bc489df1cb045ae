#pragma once
// The interface framework's own graphic base: a maskable graphic (a mask
// above it clips it and its pointer hits) whose framework setting starts at
// 8. Graphics the game adds of its own derive from it. Main thread only.

#include "engine/ui/Mask.h"

namespace kestrel::ui {

class InterfaceGraphic : public engine::MaskableGraphic {
 public:
  static constexpr int kDefaultSetting = 8;

  /// The framework's per-graphic setting; every graphic of the framework starts at 8.
  int setting = kDefaultSetting;

 protected:
  InterfaceGraphic() = default;
  InterfaceGraphic(const InterfaceGraphic&) = default;
};

}  // namespace kestrel::ui
