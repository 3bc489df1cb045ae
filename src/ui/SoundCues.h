#pragma once
// Interface sounds by small cue numbers, posted on the background music's
// emitter object. The emitter comes from the music state, which sits above
// this layer and installs its accessor at start-up.

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel::ui {

class SoundCueTable {
 public:
  static constexpr uint32_t NoSound = 0;
  /// The event id of a cue, or NoSound when the cue is not in the table.
  static uint32_t GetEventId(int cue);
  static const std::unordered_map<int, uint32_t>& Table();
};

/// Where interface sounds play: the music state's emitter.
class UiAudio final : public engine::Behaviour {
 public:
  static void SetEmitterSource(std::function<engine::Ref<engine::GameObject>()> source);
  static engine::Ref<engine::GameObject> Emitter();

  static void PostEvent(std::string_view eventName);
  static void PostEventById(uint32_t eventId);

  std::unique_ptr<engine::Component> Clone() const override { return std::unique_ptr<engine::Component>(new UiAudio(*this)); }
};

class SoundCuePlayer final : public engine::Behaviour {
 public:
  static void Play(int cue);

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SoundCuePlayer(*this));
  }
};

class SoundCueButton final : public engine::Behaviour {
 public:
  int Cue = 1;
  void Play() { SoundCuePlayer::Play(Cue); }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SoundCueButton(*this));
  }
};

}  // namespace kestrel::ui
