#pragma once
// The server status manager's two switches that the battle handlers, the
// lobby push hub and the game flow set and read: BattleLeft (the battle was
// left; a pending battle start hand-over does nothing) and StatusReset (the
// battle ended). Main thread only.

#include "core/Singleton.h"

namespace kestrel::session {

class ServerStatusManager final : public Singleton<ServerStatusManager> {
 public:
  bool IsBattleLeft() const { return battleLeft_; }
  void SetBattleLeft(bool left) { battleLeft_ = left; }
  bool IsStatusReset() const { return statusReset_; }
  void SetStatusReset(bool reset) { statusReset_ = reset; }

 private:
  friend class Singleton<ServerStatusManager>;
  ServerStatusManager() = default;
  bool battleLeft_ = false;
  bool statusReset_ = false;
};

}  // namespace kestrel::session
