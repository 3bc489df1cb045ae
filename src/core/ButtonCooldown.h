#pragma once
// Sits beside a button and blocks it for `delay` seconds of game time after
// each click, so a quick double tap cannot send the same request twice.
// Without a button on its object it switches itself off at start-up.

#include "engine/Behaviour.h"
#include "engine/ui/Selectable.h"

namespace kestrel {

class ButtonCooldown final : public engine::Behaviour {
 public:
  /// Seconds of game time the button stays blocked after a click.
  float delay = 0.5f;

  /// Game time at which the button comes back; -1 when nothing is pending.
  float reenableAt() const { return pending_ ? reenableAt_ : -1.0f; }
  bool IsCoolingDown() const { return pending_; }

  ButtonCooldown() = default;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ButtonCooldown(*this));
  }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // A copy keeps the setting only; the button and a pending click belong to the original.
  ButtonCooldown(const ButtonCooldown& other) : Behaviour(other), delay(other.delay) {}
  void OnClicked();

  engine::Ref<engine::Button> button_;
  int listener_ = 0;
  float reenableAt_ = -1.0f;
  // A separate flag: a click at time 0 with no delay must still come back.
  bool pending_ = false;
};

}  // namespace kestrel
