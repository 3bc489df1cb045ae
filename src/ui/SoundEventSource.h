#pragma once
// Posts a named sound event on its own object: a target for animation events.

#include <memory>
#include <string_view>

#include "engine/Behaviour.h"

namespace kestrel::ui {

class SoundEventSource final : public engine::Behaviour {
 public:
  void Play(std::string_view eventName);
  /// Events posted since start-up (diagnostics).
  static int PostCount();
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SoundEventSource>(*this); }
};

}  // namespace kestrel::ui
