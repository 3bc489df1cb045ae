/*
 * Keeps an index into the options, mirrors the chosen one in the caption and tracks whether the
 * list is shown. Value changes pass through Set, which clamps, refreshes the caption and then
 * notifies. Showing makes a blocker through a virtual hook; hiding and picking both end in
 * CloseList, which gives that blocker to the matching destroy hook.
 */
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

// With three options, 7 becomes 2 and -1 becomes 0. The empty case is split off because std::clamp
// is undefined when its upper bound (-1 here) is below the lower.
void Dropdown::Set(int index, bool notify) {
  // Without options there is nothing to choose: the value waits for the next options.
  int clamped = options.empty() ? value_ : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
  bool changed = clamped != value_;
  value_ = clamped;
  // Comes before the listeners, so they find the caption up to date, and runs on an unchanged
  // index too.
  RefreshShownValue();
  if (changed && notify) onValueChanged.Invoke(value_);
}

// The kept value may lie past the end, for example 4 after the options were cleared; the caption
// is then blanked instead of indexing out of range.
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
  if (!TakesInput() || expanded_) return;
  expanded_ = true;
  // Climbs to the topmost ancestor without checking that it holds a canvas.
  Ref<Transform> root = transform();
  while (root && root->parent()) root = root->parent();
  blocker_ = CreateBlocker(root);
}

void Dropdown::Hide() {
  if (expanded_) CloseList();
}

void Dropdown::CloseList() {
  expanded_ = false;
  // The state is cleared before the hook runs, so an override sees a closed list and a call to
  // Hide from it does nothing.
  Ref<GameObject> blocker = blocker_;
  blocker_ = nullptr;
  DestroyBlocker(blocker);
}

Ref<GameObject> Dropdown::CreateBlocker(Ref<Transform> rootCanvas) {
  Ref<GameObject> blocker = GameObject::Create("Blocker");
  if (rootCanvas) blocker->transform()->SetParent(rootCanvas, false);
  return blocker;
}

void Dropdown::DestroyBlocker(Ref<GameObject> blocker) {
  if (blocker) Object::Destroy(blocker.get());
}

bool Dropdown::Select(int index) {
  if (!expanded_ || !TakesInput() || index < 0 || index >= static_cast<int>(options.size())) return false;
  // Closed first, so value listeners find the list hidden and may show it again. Picking the
  // current option closes the list without a notification.
  CloseList();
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
