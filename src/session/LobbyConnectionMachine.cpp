/*
 * Swaps between states 1 and 4 as the connection drops and returns, counting drops through the
 * hooks.
 */
#include "session/LobbyConnectionMachine.h"

namespace kestrel::session {

void LobbyConnectionMachine::Update() {
  if (State() == 1 && Connected()) {
    ChangeState(4);
  } else if (State() == 4 && !Connected()) {
    ChangeState(1);
  }
}

void LobbyConnectionMachine::OnEnter(int previous) {
  if (!hooks_.setReconnectCount) return;
  // Only a fall from state 4 counts as a drop; entering 1 from another state leaves the count
  // alone.
  if (State() == 1 && previous == 4) {
    const int count = (hooks_.reconnectCount ? hooks_.reconnectCount() : 0) + 1;
    hooks_.setReconnectCount(count);
    // The count can give up the connection, which idles this machine.
    if (State() != 1 || !hooks_.dialogFlow || !hooks_.dialogFlow()) return;
    const auto& show = count > kDropsBeforeLost ? hooks_.showLost : hooks_.showWait;
    if (show) show();
  } else if (State() == 0) {
    hooks_.setReconnectCount(0);
  }
}

}  // namespace kestrel::session
