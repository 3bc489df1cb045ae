#pragma once
// The server's record of the lobby session as the client reads it: a state
// (what 1, 6 and above 6 mean is the server's), a closed flag and a
// show-reconnect flag. Closing idles the game flow's connection machine and
// showing the reconnect dialog resets the flow's reconnect count, through
// hooks the game flow installs (it lives above this layer).

#include <functional>

#include "core/Singleton.h"

namespace kestrel::session {

class SessionRecordManager final : public Singleton<SessionRecordManager> {
 public:
  int GetState() const { return state_; }
  void SetState(int state) { state_ = state; }
  /// Not closed and a state above 6: the session is still being set up.
  bool IsPending() const { return !closed_ && state_ > 6; }
  bool IsState6() const { return state_ == 6; }
  bool IsState1() const { return state_ == 1; }

  bool IsClosed() const { return closed_; }
  /// True also idles the game flow's connection machine.
  void SetClosed(bool closed);
  bool GetShowReconnect() const { return showReconnect_; }
  /// True also sets the game flow's reconnect count to 0.
  void SetShowReconnect(bool show);

  /// Everything back as constructed (a new session, tests).
  void Reset();

  static void SetFlowHooks(std::function<void()> stopConnection, std::function<void()> resetReconnectCount);

 private:
  friend class Singleton<SessionRecordManager>;
  SessionRecordManager() = default;

  int state_ = 0;
  bool closed_ = false;
  bool showReconnect_ = false;
};

}  // namespace kestrel::session
