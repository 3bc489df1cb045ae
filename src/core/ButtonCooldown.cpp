/*
 * A click blocks the button and records a deadline in game time; Update compares the clock with
 * that deadline and gives the button back once it is reached.
 */
#include "core/ButtonCooldown.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace kestrel {

void ButtonCooldown::Start() {
  button_ = GetComponent<engine::Button>();
  if (!button_) {
    SetEnabled(false);
    return;
  }
  // The listener captures an engine reference, which reads null once the component is destroyed,
  // so a late click does nothing.
  engine::Ref<ButtonCooldown> self(this);
  listener_ = button_->onClick.AddListener([self] {
    if (self) self->OnClicked();
  });
}

void ButtonCooldown::OnClicked() {
  button_->SetInteractable(false);
  reenableAt_ = engine::Time::time() + delay;
  pending_ = true;
}

void ButtonCooldown::Update() {
  if (!pending_ || engine::Time::time() < reenableAt_) return;
  pending_ = false;
  reenableAt_ = -1.0f;
  if (button_) button_->SetInteractable(true);
}

void ButtonCooldown::OnDestroy() {
  if (!button_) return;
  button_->onClick.RemoveListener(listener_);
  // Leaving with a click pending would keep the button blocked for good.
  if (pending_) button_->SetInteractable(true);
  pending_ = false;
}

}  // namespace kestrel
