#pragma once
// The sliders of the sensitivity and audio pages: SliderItem, a value
// between limits with a range control, a label and two step buttons, and
// SensitivityGroup, a set of sliders with a mode (three presets that
// recompute every slider from its default, and custom, which moving a slider
// enters). Plain objects over prefab objects. Main thread only.

#include <functional>
#include <map>
#include <memory>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "ui/panels/settings/OptionGroup.h"

namespace kestrel::ui {

class SliderItem {
 public:
  static constexpr const char* kRangePath = "Range";
  static constexpr const char* kLabelPath = "Value";
  static constexpr const char* kMinusPath = "Minus";
  static constexpr const char* kPlusPath = "Plus";

  SliderItem(engine::Ref<engine::GameObject> object, int id, float value, float defaultValue, float minimum,
             float maximum);

  void StepDown() { Change(value_ - 1); }
  void StepUp() { Change(value_ + 1); }
  void SetByRatio(float ratio) { Change(maximum_ * ratio); }
  /// Preset 0 the default, 1 and 2 the default times the shared factors; reports even an unchanged value.
  void ApplyPreset(int preset);
  void Refresh();

  std::function<void(float)> ValueChanged;
  int id() const { return id_; }
  float value() const { return value_; }
  bool applyingPreset() const { return applyingPreset_; }
  void SetApplyingPreset(bool on) { applyingPreset_ = on; }
  const engine::Ref<engine::Text>& label() const { return label_; }
  const engine::Ref<engine::Slider>& range() const { return range_; }
  const engine::Ref<engine::GameObject>& gameObject() const { return object_; }

 private:
  float Clamp(float v) const { return v > maximum_ ? maximum_ : (v < minimum_ ? minimum_ : v); }
  void Change(float candidate);

  float minimum_, maximum_;
  engine::Ref<engine::Text> label_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Slider> range_;
  float defaultValue_, value_;
  bool applyingPreset_ = false;
  bool refreshing_ = false;
  int id_;
};

class SensitivityGroup {
 public:
  static constexpr const char* kSlidersPath = "Sliders";
  static constexpr const char* kModesPath = "Modes";
  static constexpr const char* kModeNames[4] = {"Preset0", "Preset1", "Preset2", "Custom"};
  static constexpr int kCustom = 3;

  SensitivityGroup(engine::Ref<engine::Transform> root, int groupIndex, int mode);
  /// Each id once; a repeated id is logged and left out.
  SliderItem* AddSlider(engine::Ref<engine::GameObject> object, int id, float value, float defaultValue, float minimum,
                        float maximum);

  std::function<void(int id, float value)> SliderChanged;
  std::function<void(int group, int mode)> ModeChanged;

  int mode() const { return mode_; }
  SliderItem* slider(int id) const;
  OptionGroup* modeGroup() const { return modeGroup_.get(); }
  const engine::Ref<engine::Transform>& sliderContainer() const { return sliders_; }
  void OnModeChosen(int mode);

 private:
  void ApplyMode();
  void OnSliderValueChanged(SliderItem& item, float value);

  int mode_;
  int groupIndex_;
  std::map<int, std::unique_ptr<SliderItem>> items_;
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Transform> sliders_;
  std::unique_ptr<OptionGroup> modeGroup_;
};

}  // namespace kestrel::ui
