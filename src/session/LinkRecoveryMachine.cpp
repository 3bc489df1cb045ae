#include "session/LobbyConnectionMachine.h"

namespace kestrel::session {

void LobbyConnectionMachine::Update() {
  if (GetState() == 1 && Connected()) {
    SetState(4);
  } else if (GetState() == 4 && !Connected()) {
    SetState(1);
  }
}

void LobbyConnectionMachine::OnStateEntered(int previous) {
  if (!hooks_.setReconnectCount) return;
  if (GetState() == 1 && previous == 4) {
    const int count = (hooks_.reconnectCount ? hooks_.reconnectCount() : 0) + 1;
    hooks_.setReconnectCount(count);
    // The count can give up the connection, which idles this machine.
    if (GetState() != 1 || !hooks_.dialogFlow || !hooks_.dialogFlow()) return;
    const auto& show = count > kDropsBeforeLost ? hooks_.showLost : hooks_.showWait;
    if (show) show();
  } else if (GetState() == 0) {
    hooks_.setReconnectCount(0);
  }
}

}  // namespace kestrel::session
