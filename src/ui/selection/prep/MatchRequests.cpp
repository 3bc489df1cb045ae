/*
 * Packs each preparation step's values into a named lobby request, while the equipment change goes
 * as a ready-made message object straight to the network sender.
 */
#include "ui/selection/prep/MatchRequests.h"

#include "battle/match/LobbyRequests.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::ui {

void MatchRequests::SendStep(int step) { battle::LobbyRequests::Send("Send1015", {{step}, {}, {}}); }
void MatchRequests::SendSlot(int slot) { battle::LobbyRequests::Send("Send1018", {{slot}, {}, {}}); }
void MatchRequests::SendLoadoutQuery() { battle::LobbyRequests::Send("Send1022", {}); }
void MatchRequests::SendMarkRequest(int value) { battle::LobbyRequests::Send("Send1070", {{value}, {}, {}}); }

// Takes over the caller's pointer; null is ignored, so nothing is sent.
void MatchRequests::SendLoadoutChange(std::shared_ptr<net::Lobby1024Request> change) {
  if (change) net::NetSend::Send(1024, std::move(change), true);
}

}  // namespace kestrel::ui
