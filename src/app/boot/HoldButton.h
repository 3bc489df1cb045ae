#pragma once
// A button that holds the character while pressed. Its press source is the
// pointer listener of the same object; the listener's relay target names the
// object whose character-control component is held (without one the
// listener's own object is asked).
// Main thread only.

#include "character/core/CharacterControl.h"
#include "engine/Behaviour.h"
#include "ui/PointerEventListener.h"

namespace kestrel::app {

class HoldButton final : public engine::Behaviour {
 public:
  engine::Ref<character::CharacterControl> target() const { return target_; }

  /// Holds the character-control component of `component`; a dead one or one without it is ignored.
  void OnPressed(engine::Ref<engine::Component> component);
  /// Stops holding the character-control component of `component` and forgets the target.
  void OnReleased(engine::Ref<engine::Component> component);
  /// Stops holding whatever is held.
  void ReleaseHeld();

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new HoldButton(*this));
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static engine::Ref<character::CharacterControl> ControlOf(const engine::Ref<engine::Component>& component);
  engine::Ref<engine::Component> PressedComponent() const;
  engine::Ref<character::CharacterControl> target_;
  engine::Ref<ui::PointerEventListener> pressSource_;
  int downToken_ = 0;
  int upToken_ = 0;
};

}  // namespace kestrel::app
