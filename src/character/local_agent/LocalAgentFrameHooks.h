#pragma once
// What the local agent runs beside its own input step and at its teardown
// for layers above it (the retrieve check of the scene objects): installed
// at start-up, empty until then. Main thread only.

#include <functional>

namespace kestrel::character {

class LocalCharacterAgent;

struct LocalAgentFrameHooks {
  /// After the agent's input step, once a frame.
  static std::function<void(LocalCharacterAgent&)>& InputStep();
  /// As the agent is released.
  static std::function<void()>& Teardown();
  /// Once the agent is set up (its movement states made): the operation panel's buttons.
  static std::function<void(LocalCharacterAgent&)>& Ready();
};

}  // namespace kestrel::character
