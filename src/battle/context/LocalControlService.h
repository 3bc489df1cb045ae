#pragma once
// The local player's control service of a battle: it listens to the game
// event of index 43 (the battle end's value, a float) while a battle runs. The control layer installs
// what the event does; until then the event is taken and nothing happens.

#include <functional>

namespace kestrel::battle {

class LocalControlService {
 public:
  static constexpr int kEventIndex = 43;

  /// Subscribes the service's handler (once, however often a battle begins).
  static void Begin();
  /// Drops the subscription, so a later battle does not run the handler twice.
  static void End();
  static bool IsListening();

  /// What the event does (empty: nothing).
  static void SetHandler(std::function<void(float)> handler);
};

}  // namespace kestrel::battle
