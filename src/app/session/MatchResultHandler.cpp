#include "app/session/MatchResultHandler.h"

#include <memory>

#include "app/GameApp.h"
#include "net/lobby/lobby.gen.h"
#include "session/FlowNames.h"
#include "session/ValueHolders.h"
#include "ui/ViewCommands.h"

namespace kestrel::app {

void MatchResultHandler::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  Keep(tag, message);
  session::HeldLobbyMessage& held = session::HeldLobbyMessage::GetInstance();
  held.Store(&message);
  // The battle's end screen shows the result while the battle is still on the
  // screen; its continue button leads on to the match result pages.
  const std::shared_ptr<net::Lobby1032Request>& result = held.GetMessage();
  if (!result || !result->GetField0()) return;
  if (GameApp::GetInstance().GetFlowState() != session::FlowNames::kD) return;
  ui::ViewCommands::Open(kEndView, kEndLayer, ui::ViewArgs{result->GetField0()});
}

}  // namespace kestrel::app
