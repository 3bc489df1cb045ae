#pragma once
// A count shown as a fraction of a maximum on a filled image (rounds left in
// a magazine, say), over an existing child of a view's prefab. Hidden by
// scale, so its object stays active.

#include <cstdint>

#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

class FillBar {
 public:
  /// The child holding the filled image.
  static constexpr const char* kFillChild = "Fill";

  /// Binds the root's rect and the fill child's image; raises the binding
  /// error when the child or its image is missing.
  explicit FillBar(const engine::Ref<engine::Transform>& root);

  /// Fill = current / maximum (clamped to 0..1); a maximum of 0 is empty.
  void SetValue(uint32_t current, uint32_t maximum);
  void SetShown(bool shown);

  engine::Ref<engine::RectTransform> barRoot() const { return barRoot_; }
  engine::Ref<engine::Image> fillImage() const { return fillImage_; }

 private:
  engine::Ref<engine::RectTransform> barRoot_;
  engine::Ref<engine::Image> fillImage_;
};

}  // namespace kestrel::ui
