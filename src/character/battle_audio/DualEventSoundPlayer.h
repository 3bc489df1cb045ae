#pragma once
// Plays one of two named sound events, each with its value, on its own game
// object through the valued-play service; starting one stops the other.
// State 4 of the object's owner plays the first.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Behaviour.h"

namespace kestrel::character {

class DualEventSoundPlayer final : public engine::Behaviour {
 public:
  std::string eventNameA;
  std::string eventNameB;
  float paramA = 1.0f;
  float paramB = 0.25f;
  int32_t playingId = 0;
  bool useB = false;
  int32_t eventIdA = 0;
  int32_t eventIdB = 0;
  /// 0 nothing played, 1 the first event, 2 the second.
  int32_t state = 0;

  void Start() override;
  void UseSecondEvent() { useB = true; }
  void OnStateChanged(int32_t newState);
  void Play();
  void PlayA();
  void PlayB();

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new DualEventSoundPlayer(*this));
  }

 private:
  void PlayEvent(int32_t which, int32_t eventId, float value);
};

}  // namespace kestrel::character
