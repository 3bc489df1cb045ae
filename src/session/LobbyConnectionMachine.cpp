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
  if (State() == 1 && previous == 4) {
    hooks_.setReconnectCount((hooks_.reconnectCount ? hooks_.reconnectCount() : 0) + 1);
  } else if (State() == 0) {
    hooks_.setReconnectCount(0);
  }
}

}  // namespace kestrel::session
