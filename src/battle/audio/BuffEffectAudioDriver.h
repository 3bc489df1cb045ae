#pragma once
// Turns two buff states of the focused character into global game
// parameters and start/stop events through the sound facade: the level of
// the first tracked buff list (clamped to 0..1, an event when it rises above
// 0 and another when it falls back) and the presence of the second (0 or 1).
// A change smaller than the smallest positive float sends nothing. Main
// thread only; the component lives in battle scenes.

#include <cstdint>
#include <memory>

#include "engine/Behaviour.h"

namespace kestrel::battle {

class BuffEffectAudioDriver final : public engine::Behaviour {
 public:
  static constexpr uint32_t kRiseEvent = 0x2DF5C96Fu;
  static constexpr uint32_t kFallEvent = 0xAF49DB5Du;
  static constexpr uint32_t kLevelParameter = 0x66159395u;
  static constexpr uint32_t kPresenceParameter = 0xA0E5BABAu;

  void UpdateLevel() { ApplyLevel(GetFocusedEffectLevel()); }
  void UpdatePresence() { ApplyPresence(GetFocusedEffectPresence()); }
  /// One step with a given value (what UpdateLevel and UpdatePresence read).
  void ApplyLevel(float level);
  void ApplyPresence(float presence);

  /// Both parameters to 0.
  static void ResetParameters();
  /// The peak value and the presence of the buff set of the character the
  /// camera follows; 0 when the camera follows no character.
  static float GetFocusedEffectLevel();
  static float GetFocusedEffectPresence();

  float lastLevel() const { return lastLevel_; }
  float lastPresence() const { return lastPresence_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new BuffEffectAudioDriver(*this));
  }

 protected:
  void Update() override {
    UpdateLevel();
    UpdatePresence();
  }
  // Nothing else silences the two parameters once the driver is gone.
  void OnDestroy() override { ResetParameters(); }

 private:
  float lastLevel_ = 0;
  float lastPresence_ = 0;
};

}  // namespace kestrel::battle
