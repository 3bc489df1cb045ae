#pragma once
// The game flow's battle link recovery: watches battle channel 2 and the
// battle login stage, and while the server status says the player belongs
// in the battle (ServerStatusManager::IsLinkGate) reconnects channel 2 with
// a bounded wait. States: 0 idle, 1 lost, 2 connecting, 3 connected, 4 linked.
//   0: a login stage of 1 or more links (4).
//   1: while the lobby session holds, gated and with a lobby host, connects
//      (2, the deadline 5 s of real time ahead); otherwise idles (0).
//   2: past the deadline with the login not accepted, lost again (1); before
//      it, an accepted login is connected (3).
//   3: linked once the stage is 1 or more, else lost.
//   4: a stage below 1 is lost; the loss counts one in the game flow's retry count.
// Entering 2 connects channel 2 again (counted) unless it is connected.
// Entering 1 in the sign-in flow shows the notice prompt, or the link-lost
// prompt after more than 4 attempts. What it asks of the game flow (above
// this layer) goes through hooks. Real time is the lobby connection's clock.
// Main thread only.

#include <functional>

#include "session/FlowStateMachine.h"

namespace kestrel::session {

class LinkRecoveryMachine final : public FlowStateMachine {
 public:
  enum State { kIdle = 0, kLost = 1, kConnecting = 2, kConnected = 3, kLinked = 4 };
  static constexpr int kAttemptsBeforeLost = 4;

  struct Hooks {
    std::function<bool()> lobbyConnected;  ///< the game flow's lobby session is established
    std::function<void()> hideFixedView;
    std::function<int()> retryCount;
    std::function<void(int)> setRetryCount;
    std::function<void()> showLinkLost;
    std::function<void()> showNotice;
  };
  explicit LinkRecoveryMachine(Hooks hooks) : hooks_(std::move(hooks)) {}

  // Starting and stopping leave the state as it is.
  void Init() override {}
  void Release() override {}
  void Update() override;

 protected:
  void OnStateEntered(int previous) override;

 private:
  bool LobbyConnected() const { return hooks_.lobbyConnected && hooks_.lobbyConnected(); }
  Hooks hooks_;
};

}  // namespace kestrel::session
