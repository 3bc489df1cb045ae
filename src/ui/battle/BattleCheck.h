#pragma once
// Whether a battle is running: the main game has a battle context with a
// local player and the battle manager exists.

namespace kestrel::ui {

class BattleCheck {
 public:
  static bool IsRunning();
};

}  // namespace kestrel::ui
