/*
 * Turns the on states of a list of toggles into one index. Start attaches a listener to each
 * toggle present, and a toggle switched on leads to OnToggleChanged, which rescans the list and
 * raises Selected when the index moved.
 */
#include "ui/ToggleIndexSelector.h"

#include <string>

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"

namespace kestrel::ui {

std::unique_ptr<engine::Component> ToggleIndexSelector::Clone() const {
  // Listeners are not carried over; the copy attaches its own in Start and has a Selected event of
  // its own.
  auto copy = std::make_unique<ToggleIndexSelector>();
  copy->toggles = toggles;
  copy->selectedIndex_ = selectedIndex_;
  return copy;
}

void ToggleIndexSelector::Start() {
  for (size_t i = 0; i < toggles.size(); ++i) {
    if (!toggles[i]) {
      Log::ErrorFormatWithContext(gameObject().get(), "{0}: toggle {1} is missing", gameObject()->name(),
                                  static_cast<int>(i));
      continue;
    }
    toggles[i]->onValueChanged.AddListener([this](bool on) { OnToggleChanged(on); });
  }
}

void ToggleIndexSelector::OnToggleChanged(bool on) {
  if (!on) return;
  for (size_t i = 0; i < toggles.size(); ++i) {
    if (!toggles[i] || !toggles[i]->isOn()) continue;
    const int index = static_cast<int>(i);
    if (index == selectedIndex_) return;
    selectedIndex_ = index;
    if (Selected) Selected->Invoke(index);
    return;
  }
}

void ToggleIndexSelector::Select(int index) {
  if (index < 0 || index >= static_cast<int>(toggles.size())) {
    Log::Error("ToggleIndexSelector: no such toggle; the count is " + std::to_string(toggles.size()));
    return;
  }
  // Stored before the toggle is switched: when OnToggleChanged then finds this toggle first, the
  // index already matches and Selected is not raised.
  selectedIndex_ = index;
  if (toggles[static_cast<size_t>(index)]) toggles[static_cast<size_t>(index)]->SetIsOn(true);
}

}  // namespace kestrel::ui
