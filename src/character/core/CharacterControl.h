#pragma once
// The player's control component of a character. Holding switches the
// character to the held motion state and sends it; releasing restores the
// state from before and sends that. States go out through a sender that the
// battle connection installs. Main thread only.

#include <functional>
#include <memory>

#include "character/core/Character.h"
#include "engine/Behaviour.h"

namespace kestrel::character {

class CharacterControl final : public engine::Behaviour {
 public:
  static constexpr int kHoldMotionState = 31;
  using StateSender = std::function<void(int motionState)>;

  /// Where motion states are sent; none drops them.
  static void SetStateSender(StateSender sender);

  std::shared_ptr<Character> character;

  /// Remembers the current state (unless it already is the held one), switches and sends.
  void StartHold();
  /// Restores the remembered state and sends it; nothing when not holding.
  void StopHold();
  bool IsHolding() const { return holding_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new CharacterControl(*this));
  }

 private:
  void Send(int state);
  bool holding_ = false;
  int previousState_ = 1;
};

}  // namespace kestrel::character
