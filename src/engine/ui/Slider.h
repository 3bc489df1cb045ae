#pragma once
// A value between a minimum and a maximum (a level bar, a volume). Every
// change of the value notifies, also one made by code; the value is kept
// within the range (rounded when whole numbers are asked for).

#include <memory>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::engine {

class Slider final : public Selectable {
 public:
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  /// Clamps (and rounds with wholeNumbers); notifies when the value changed.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  /// Moves the value into the new range (notifying when it moved).
  void SetMinValue(float min);
  void SetMaxValue(float max);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool whole);
  /// The value's place in the range, 0..1 (0 for an empty range).
  float normalizedValue() const;

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Slider(*this)); }

 private:
  float Fit(float value) const;
  float value_ = 0, min_ = 0, max_ = 1;
  bool whole_ = false;
};

}  // namespace kestrel::engine
