#include "ui/selection/prep/MatchRequests.h"

#include "battle/match/LobbyRequests.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::ui {

void MatchRequests::SendStep(int step) { battle::LobbyRequests::Send("Send1015", {{step}, {}, {}}); }
void MatchRequests::SendSlot(int slot) { battle::LobbyRequests::Send("Send1018", {{slot}, {}, {}}); }
void MatchRequests::SendLoadoutQuery() { battle::LobbyRequests::Send("Send1022", {}); }
void MatchRequests::SendMarkRequest(int value) { battle::LobbyRequests::Send("Send1070", {{value}, {}, {}}); }

void MatchRequests::SendLoadoutChange(int part, int id, std::vector<std::shared_ptr<net::LobbyRecord103>> options) {
  auto m = std::make_shared<net::Lobby1024Request>();
  m->SetField0(part);
  m->SetField1(id);
  m->SetField2(std::move(options));
  net::NetSend::Send(1024, std::move(m), true);
}

}  // namespace kestrel::ui
