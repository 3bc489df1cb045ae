#pragma once
// A scroll position between 0 and 1 with a handle size between 0 and 1 (the
// visible share). Every change of the value notifies, also one made by code.

#include <memory>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::engine {

class Scrollbar final : public Selectable {
 public:
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  /// Clamped to [0, 1]; notifies when the value changed.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float size() const { return size_; }
  /// Clamped to [0, 1].
  void SetSize(float size);

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Scrollbar(*this)); }

 private:
  float value_ = 0, size_ = 0.2f;
};

}  // namespace kestrel::engine
