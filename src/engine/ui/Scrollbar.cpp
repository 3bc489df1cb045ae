/*
 * Fits values and handle sizes into 0 to 1 before storing them.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

namespace kestrel::engine {
namespace {
// NaN would pass through std::clamp and never equal the stored value, so it becomes 0 first.
float Fit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void Scrollbar::SetValue(float value) {
  const float fitted = Fit(value);
  if (fitted == value_) return;
  value_ = fitted;
  onValueChanged.Invoke(value_);
}

void Scrollbar::SetValueWithoutNotify(float value) { value_ = Fit(value); }

void Scrollbar::SetSize(float size) { size_ = Fit(size); }

}  // namespace kestrel::engine
