#include "engine/ui/Dropdown.h"

#include <algorithm>

namespace kestrel::engine {

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  RefreshShownValue();
}

void Dropdown::Set(int index, bool notify) {
  // Without options there is nothing to choose: the value waits for the next options.
  int clamped = options.empty() ? value_ : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
  bool changed = clamped != value_;
  value_ = clamped;
  RefreshShownValue();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
  const OptionData* shown =
      value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[static_cast<size_t>(value_)] : nullptr;
  if (captionText) captionText->SetText(shown ? shown->text : std::string());
  if (captionImage) {
    captionImage->SetSprite(shown ? shown->image : Ref<Sprite>());
    captionImage->SetEnabled(shown && shown->image);
  }
}

void Dropdown::Show() {
  if (TakesInput()) expanded_ = true;
}

bool Dropdown::Select(int index) {
  if (!expanded_ || !TakesInput() || index < 0 || index >= static_cast<int>(options.size())) return false;
  expanded_ = false;
  SetValue(index);
  return true;
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !TakesInput()) return;
  if (expanded_) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  captionText = map.Remap(captionText);
  captionImage = map.Remap(captionImage);
}

}  // namespace kestrel::engine
