#pragma once
// The battle session-info object: made empty by the connection holder and
// shared with the battle message router, which fills it as the battle goes.

namespace kestrel {

class BattleSessionInfo {
 public:
  virtual ~BattleSessionInfo() = default;
};

}  // namespace kestrel
