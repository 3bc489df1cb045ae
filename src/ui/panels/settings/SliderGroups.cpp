/*
 * Turns slider input into clamped values and reports them upward. Range moves and step buttons end
 * in SliderItem's Change, which stores the value, calls ValueChanged and redraws; SensitivityGroup
 * hears that call, passes it on through SliderChanged and switches itself to custom mode. Choosing
 * a preset runs the other way: the group sets each item from its default, with a flag that keeps
 * those reports from ending the preset.
 */
#include "ui/panels/settings/SliderGroups.h"

#include <string>

#include "config/ConfigTables.h"
#include "config/tables/InterfaceRules.h"
#include "core/Log.h"
#include "ui/PointerEventListener.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

// The click and range handlers capture this, so an item must stay at one address; the group holds
// it by unique_ptr for that. Refresh runs before the range listener is added, so the starting
// value isn't reported as a change.
SliderItem::SliderItem(engine::Ref<engine::GameObject> object, int id, float value, float defaultValue, float minimum,
                       float maximum)
    : minimum_(minimum), maximum_(maximum), object_(std::move(object)), defaultValue_(defaultValue), value_(value),
      id_(id) {
  engine::Ref<engine::Transform> root = object_->transform();
  range_ = BindChild<engine::Slider>(root, kRangePath);
  label_ = BindChild<engine::Text>(root, kLabelPath);
  Refresh();
  PointerEventListener::Get(BindChild(root, kMinusPath)->gameObject())
      ->AddClickHandler([this](engine::PointerEventData&) { StepDown(); });
  PointerEventListener::Get(BindChild(root, kPlusPath)->gameObject())
      ->AddClickHandler([this](engine::PointerEventData&) { StepUp(); });
  range_->onValueChanged.AddListener([this](float ratio) { SetByRatio(ratio); });
}

// A step past a limit clamps back to the stored value and reports nothing: at a maximum of 100,
// StepUp gives 101, then 100, and the group keeps its mode.
void SliderItem::Change(float candidate) {
  if (refreshing_) return;
  candidate = Clamp(candidate);
  if (candidate == value_) return;
  value_ = candidate;
  if (ValueChanged) ValueChanged(value_);
  Refresh();
}

// Bypasses Change, so the equality check there doesn't suppress the report; without a computed
// value the slider stays as it was.
void SliderItem::ApplyPreset(int preset) {
  // The slider's own default and limits: the item serves both panels.
  const std::optional<float> value = config::SliderValueForMode(config::ConfigTables::GetConfigTable75().get(),
                                                                defaultValue_, preset, minimum_, maximum_);
  if (!value) return;
  value_ = *value;
  if (ValueChanged) ValueChanged(value_);
  Refresh();
}

void SliderItem::Refresh() {
  // The range's own notification would come back through SetByRatio with
  // value / maximum * maximum, which may miss the value by a rounding step.
  refreshing_ = true;
  // The ratio is measured from zero, not from the minimum: 30 of a maximum of 120 puts the range
  // at 0.25. A zero maximum would divide by zero, so the range is then left alone.
  if (range_ && maximum_ != 0) range_->SetValue(value_ / maximum_);
  refreshing_ = false;
  // The cast drops the fraction, so 49.9 reads 49.
  if (label_) label_->SetText(std::to_string(static_cast<int64_t>(value_)));
}

SensitivityGroup::SensitivityGroup(engine::Ref<engine::Transform> root, int groupIndex, int mode)
    : mode_(mode), groupIndex_(groupIndex), root_(std::move(root)) {
  sliders_ = BindChild(root_, kSlidersPath);
  if (engine::Ref<engine::Transform> modes = root_->Find(kModesPath)) {
    modeGroup_ = std::make_unique<OptionGroup>();
    for (int i = 0; i < 4; ++i) modeGroup_->AddOption(BindChild(modes, kModeNames[i])->gameObject(), i);
    // Selected before the listener is added, so the initial mode can't reach OnModeChosen. A mode
    // outside 0 to 3 selects no option.
    if (mode_ >= 0 && mode_ <= 3) modeGroup_->Select(mode_, false);
    modeGroup_->AddChanged(Callback<int>([this](const int& m) { OnModeChosen(m); }));
  }
}

SliderItem* SensitivityGroup::AddSlider(engine::Ref<engine::GameObject> object, int id, float value, float defaultValue,
                                        float minimum, float maximum) {
  if (items_.count(id)) {
    Log::Error("settings sliders: slider " + std::to_string(id) + " added twice");
    return items_[id].get();
  }
  auto item = std::make_unique<SliderItem>(std::move(object), id, value, defaultValue, minimum, maximum);
  SliderItem* raw = item.get();
  raw->ValueChanged = [this, raw](float v) { OnSliderValueChanged(*raw, v); };
  items_[id] = std::move(item);
  return raw;
}

SliderItem* SensitivityGroup::slider(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second.get();
}

// Choosing the current mode again recomputes nothing. After a slider was moved by hand the mode is
// custom, so the same preset can be chosen again.
void SensitivityGroup::OnModeChosen(int mode) {
  if (mode == mode_) return;
  mode_ = mode;
  ApplyMode();
}

void SensitivityGroup::ApplyMode() {
  if (ModeChanged) ModeChanged(groupIndex_, mode_);
  if (modeGroup_) modeGroup_->Select(mode_, false);
  if (mode_ == kCustom) return;
  for (auto& [id, item] : items_) {
    // While this flag is set, OnSliderValueChanged still forwards the value but returns before
    // switching to custom.
    item->SetApplyingPreset(true);
    item->ApplyPreset(mode_);
    item->SetApplyingPreset(false);
  }
}

void SensitivityGroup::OnSliderValueChanged(SliderItem& item, float value) {
  if (SliderChanged) SliderChanged(item.id(), value);
  if (item.applyingPreset()) return;
  mode_ = kCustom;
  if (ModeChanged) ModeChanged(groupIndex_, kCustom);
  if (modeGroup_) modeGroup_->Select(kCustom, false);
}

}  // namespace kestrel::ui
