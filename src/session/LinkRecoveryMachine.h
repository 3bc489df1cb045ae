#pragma once
// The game flow's lobby connection machine in its least form: 0 idle,
// 1 connecting, 4 connected. It follows the lobby connection, counts every
// drop from the connected state in the game flow's reconnect count (through
// hooks, the flow lives above this layer) and sets the count back to 0 when
// it goes idle. In the flow state its hook names, a drop shows the wait
// dialog, and the connection-lost dialog once more than 4 drops are counted.
// The states between are left to the room flow.

#include <functional>

#include "session/FlowStateMachine.h"

namespace kestrel::session {

class LobbyConnectionMachine final : public FlowStateMachine {
 public:
  struct Hooks {
    std::function<bool()> connected;
    std::function<int()> reconnectCount;
    std::function<void(int)> setReconnectCount;
    std::function<bool()> dialogFlow;
    std::function<void()> showWait;
    std::function<void()> showLost;
  };
  static constexpr int kDropsBeforeLost = 4;
  explicit LobbyConnectionMachine(Hooks hooks) : hooks_(std::move(hooks)) {}

  void Update() override;

 protected:
  void OnStateEntered(int previous) override;

 private:
  bool Connected() const { return hooks_.connected && hooks_.connected(); }
  Hooks hooks_;
};

}  // namespace kestrel::session
