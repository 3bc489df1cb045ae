#pragma once
// A class-wide switch of the battle session that testers flip from the debug panels.

namespace kestrel::battle {

struct BattleSessionDebugSwitch {
  static inline bool Enabled = false;
};

}  // namespace kestrel::battle
