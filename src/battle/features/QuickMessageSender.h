#pragma once
// Sends the local player's quick messages to the battle server with a
// cool-down between them. While cooling down a send only tells the player how
// long is left. The battle request and the tip belong to layers above and
// come through hooks installed at start-up; without the send hook nothing is
// sent, the failure is logged and the cool-down does not start.
// Main thread only.

#include <functional>
#include <memory>

#include "core/GameObjectSingleton.h"
#include "engine/Behaviour.h"

namespace kestrel::settings {

class QuickMessageSender final : public engine::Behaviour, public ComponentSingleton<QuickMessageSender> {
 public:
  static constexpr float kDefaultCoolDown = 3.0f;
  /// The shortest wait a tip shows.
  static constexpr float kShortestTip = 0.1f;
  /// The hint row of the tip (its text takes the seconds).
  static constexpr int kWaitHint = 15100;

  struct Hooks {
    /// Sends the quick message of a text id on the battle channel; false when it could not.
    std::function<bool(int textId)> send;
    /// Tells the player the seconds left before the next message.
    std::function<void(float seconds)> tip;
  };
  static void SetHooks(Hooks hooks);

  float coolDown = kDefaultCoolDown;

  float GetRemaining() const { return remaining_; }
  bool IsReady() const;
  /// True when the message went out.
  bool Send(int textId);

  void Awake() override { Register(this); }
  void OnDestroy() override { Deregister(this); }
  void Update() override;
  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<QuickMessageSender>(new QuickMessageSender());
    copy->coolDown = coolDown;
    return copy;
  }

 private:
  float remaining_ = 0;
};

}  // namespace kestrel::settings
