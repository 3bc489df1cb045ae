#include "app/session/MatchResultHandler.h"

#include "session/ValueHolders.h"

namespace kestrel::app {

void MatchResultHandler::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  Keep(tag, message);
  session::HeldLobbyMessage::GetInstance().Store(&message);
}

}  // namespace kestrel::app
