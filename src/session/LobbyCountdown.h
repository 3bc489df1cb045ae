#pragma once
// The lobby's countdown (a match about to start) and the text that shows it
// as minutes and seconds. The countdown runs on the engine's real time.
// Main thread only.

#include <string>

#include "core/Singleton.h"
#include "engine/Behaviour.h"
#include "engine/ui/Graphic.h"

namespace kestrel::session {

class LobbyCountdownData final : public Singleton<LobbyCountdownData> {
 public:
  /// Starts (or restarts) the countdown with that many seconds left; 0 or less stops it.
  void SetRemaining(float seconds);
  /// Seconds left; 0 when none runs.
  float GetRemainingSeconds() const;

 private:
  friend class Singleton<LobbyCountdownData>;
  LobbyCountdownData() = default;
  double end_ = 0;
};

/// Shows the countdown as "mm:ss" on its object's text; empty once it ends.
class CountdownText final : public engine::Behaviour {
 public:
  static constexpr const char* kFill = "0";
  static constexpr const char* kSeparator = ":";

  void Awake() override;
  void Update() override;
  /// Empties the text.
  void Clear();
  int GetLastShownSeconds() const { return lastShown_; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new CountdownText(*this));
  }

 private:
  engine::Ref<engine::Text> text_;
  int lastShown_ = 0;
};

}  // namespace kestrel::session
