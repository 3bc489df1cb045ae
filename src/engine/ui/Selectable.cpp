/*
 * Turns pointer events into control state: pressed, clicked, toggled or focused. Presses, clicks
 * and focus pass through TakesInput first, while setters called by code do not. Toggles and their
 * group refer to each other: the group lists its members, and Toggle::Set and SetGroup edit the
 * other members' state directly to keep them exclusive. InputField sends each new text through
 * Validate before storing or showing it.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace kestrel::engine {

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(this); }

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !TakesInput()) return;
  pointerDown_ = true;
}

// Releases count even when the control no longer takes input, so one disabled while held does not
// stay pressed.
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  pointerDown_ = false;
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !TakesInput()) return;
  onClick.Invoke();
}

// Toggle ---------------------------------------------------------------------

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  ToggleGroup* g = group_.get();
  if (g && !on && !g->allowSwitchOff) {
    // The last toggle on in a group that needs one stays on.
    bool othersOn = std::any_of(g->toggles_.begin(), g->toggles_.end(), [&](const Ref<Toggle>& t) {
      return t.get() && t.get() != this && t->isOn_;
    });
    if (!othersOn) return;
  }
  // Stored before any callback runs, so listeners of the toggles switched off below already see
  // this one on.
  isOn_ = on;
  if (on && g) {
    // Walks a copy, because a listener may make toggles join or leave the group and so change the
    // list under the loop.
    for (const Ref<Toggle>& t : std::vector<Ref<Toggle>>(g->toggles_)) {
      if (t.get() && t.get() != this && t->isOn_) {
        t->isOn_ = false;
        if (notify) t->onValueChanged.Invoke(false);
      }
    }
  }
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// Leaves the old group before joining the new one, so setting the same group again does not list
// the toggle twice.
void Toggle::SetGroup(Ref<ToggleGroup> group) {
  if (ToggleGroup* old = group_.get()) {
    auto& v = old->toggles_;
    // Also sweeps out entries whose toggle is gone.
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Ref<Toggle>& t) { return !t || t.get() == this; }), v.end());
  }
  group_ = group;
  if (ToggleGroup* g = group_.get()) {
    g->toggles_.push_back(Ref<Toggle>(this));
    // Joining while on turns the others off.
    if (isOn_) {
      // Unlike in Set, these are switched off without onValueChanged.
      for (const Ref<Toggle>& t : g->toggles_) {
        if (t.get() && t.get() != this) t->isOn_ = false;
      }
    }
  }
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !TakesInput()) return;
  SetIsOn(!isOn_);
}

void Toggle::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  Ref<ToggleGroup> g = map.Remap(group_);
  // A clone copies this field without being in the group's list, so it is cleared first and
  // SetGroup only has to join.
  group_ = nullptr;
  SetGroup(g);
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

void ToggleGroup::SetAllTogglesOff() {
  // Without this the last toggle on would refuse to turn off. Listeners called in the loop see the
  // raised flag; the old setting returns afterwards.
  bool keep = allowSwitchOff;
  allowSwitchOff = true;
  for (const Ref<Toggle>& t : std::vector<Ref<Toggle>>(toggles_)) {
    if (t) t->SetIsOn(false);
  }
  allowSwitchOff = keep;
}

std::unique_ptr<Component> ToggleGroup::Clone() const {
  auto copy = std::unique_ptr<ToggleGroup>(new ToggleGroup(*this));
  copy->toggles_.clear();  // the cloned toggles join again when remapped
  return copy;
}

// InputField -----------------------------------------------------------------

std::string InputField::Validate(std::string text) const {
  if (contentType == ContentType::IntegerNumber || contentType == ContentType::DecimalNumber) {
    std::string out;
    bool dot = false;
    // Unfit characters are dropped rather than failing the text: "a-1.2.3" becomes "-1.23" as a
    // decimal and "-123" as an integer.
    for (char c : text) {
      if (c >= '0' && c <= '9') {
        out += c;
      } else if (c == '-' && out.empty()) {
        out += c;
      } else if (c == '.' && contentType == ContentType::DecimalNumber && !dot) {
        dot = true;
        out += c;
      }
    }
    text = std::move(out);
  }
  if (characterLimit > 0) {
    int points = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      // UTF-8 continuation bytes have 10 as their top bits and are not counted, so the cut falls
      // where a code point starts. With a limit of 2, a one-byte, a two-byte and a one-byte
      // character are cut to 3 bytes.
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++points > characterLimit) {
        text.resize(i);
        break;
      }
    }
  }
  return text;
}

void InputField::SetTextWithoutNotify(std::string text) {
  text_ = Validate(std::move(text));
  if (textComponent) textComponent->SetText(text_);
}

void InputField::SetText(std::string text) {
  std::string before = text_;
  SetTextWithoutNotify(std::move(text));
  // Compares the validated text, so typing a letter into a number field does not notify.
  if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
  if (TakesInput()) focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Focus drops before the callback, so a listener that deactivates the field again does not end
  // the edit twice.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  ActivateInputField();
}

void InputField::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  textComponent = map.Remap(textComponent);
}

}  // namespace kestrel::engine
