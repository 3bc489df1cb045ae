#include "app/boot/HoldButton.h"

#include "engine/GameObject.h"

namespace kestrel::app {

engine::Ref<character::CharacterControl> HoldButton::ControlOf(const engine::Ref<engine::Component>& component) {
  if (!component) return nullptr;
  if (auto own = component.As<character::CharacterControl>()) return own;
  return component->GetComponent<character::CharacterControl>();
}

engine::Ref<engine::Component> HoldButton::PressedComponent() const {
  if (!pressSource_) return nullptr;
  // The listener's relay target names the object whose control is held.
  if (pressSource_->passTarget) return pressSource_->passTarget->transform();
  return pressSource_;
}

void HoldButton::OnEnable() {
  pressSource_ = ui::PointerEventListener::Get(gameObject());
  if (!pressSource_) return;
  downToken_ = pressSource_->AddDownHandler([this](engine::PointerEventData&) { OnPressed(PressedComponent()); });
  upToken_ = pressSource_->AddUpHandler([this](engine::PointerEventData&) { OnReleased(PressedComponent()); });
}

void HoldButton::OnDisable() {
  ReleaseHeld();
  target_ = nullptr;
  if (pressSource_) {
    pressSource_->RemoveDownHandler(downToken_);
    pressSource_->RemoveUpHandler(upToken_);
  }
  downToken_ = upToken_ = 0;
}

void HoldButton::OnPressed(engine::Ref<engine::Component> component) {
  engine::Ref<character::CharacterControl> control = ControlOf(component);
  if (!control) return;
  // A second press on another character first lets the first one go.
  if (target_ && !(target_ == control)) target_->StopHold();
  target_ = control;
  target_->StartHold();
}

void HoldButton::OnReleased(engine::Ref<engine::Component> component) {
  engine::Ref<character::CharacterControl> control = ControlOf(component);
  if (control) control->StopHold();
  if (target_ && !(target_ == control)) target_->StopHold();  // never leave a hold behind
  target_ = nullptr;
}

void HoldButton::ReleaseHeld() {
  if (target_) target_->StopHold();
}

}  // namespace kestrel::app
