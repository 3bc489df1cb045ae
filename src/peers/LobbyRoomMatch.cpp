// The lobby peer's room match: a match its room plays out in the room, the
// members' entries changing (their characters, marks, ready states and values)
// until the lobby's result, then the room's roster again.
#include <memory>
#include <string>
#include <vector>

#include "net/lobby/lobby.gen.h"
#include "peers/LobbyPeer.h"
#include "peers/PeerMessageParts.h"

namespace kestrel::peers {

namespace {

void SetReady(net::Lobby1037Request& push, int64_t id, bool ready) {
  push.SetField0(ready ? 1 : 0);
  push.SetField1(id);
}
}  // namespace

int LobbyPeer::PlayRoomMatch(const RoomMatchScript& match) {
  int pushes = 0;
  auto push = [&](int tag, net::TaggedMessage* body) {
    Push(tag, body);
    ++pushes;
  };
  // The assignment's acknowledgement starts nothing: the room's match has no battle server.
  SetResponder(1030, [](const Request&) -> std::unique_ptr<net::TaggedMessage> { return nullptr; });
  net::Lobby1040Request status;
  status.SetField0(match.roomStatus);
  push(1040, &status);
  std::vector<int64_t> own = {match.playerId, match.mateId};
  net::Lobby1014Request assignment;
  assignment.SetField0(kRoomMatchKind);
  assignment.SetField1(1);
  assignment.SetField2(match.mapRow);
  assignment.SetField3(match.modeRow);
  assignment.SetField4(match.countdownSeconds);
  assignment.SetField5(MatchSide(1, 1, own));
  assignment.SetField6(MatchSide(2, 2, match.opponents));
  push(1014, &assignment);
  // The mate takes another character, wearing the given items.
  net::Lobby1021Request entry;
  entry.SetField0(match.mateId);
  entry.SetField1(match.mateCharacter);
  entry.SetField3(match.mateItems);
  push(1021, &entry);
  // The mate's step in the room is marked, and both own members are ready.
  net::Lobby1016Request step;
  step.SetField0(match.mateId);
  step.SetField1(true);
  step.SetField2(2);
  push(1016, &step);
  for (int64_t id : own) {
    net::Lobby1037Request ready;
    SetReady(ready, id, true);
    push(1037, &ready);
  }
  // The first opponent moves to another place (its value).
  if (!match.opponents.empty()) {
    net::Lobby1019Request move;
    move.SetField0(match.opponents.front());
    move.SetField1(match.opponentValue);
    push(1019, &move);
  }
  // The mate is not ready after all.
  net::Lobby1037Request unready;
  SetReady(unready, match.mateId, false);
  push(1037, &unready);
  return pushes;
}

void LobbyPeer::PushRoomRoster(const RoomMatchScript& match, bool withLoadout) {
  net::Lobby1044Request roster;
  std::vector<std::shared_ptr<net::LobbyRecord114>> records;
  for (int64_t id : {match.playerId, match.mateId}) {
    auto record = std::make_shared<net::LobbyRecord114>();
    record->SetField0(id);
    record->SetField1(id == match.mateId ? match.mateCharacter : 1);
    records.push_back(std::move(record));
  }
  roster.SetField0(std::move(records));
  if (withLoadout) {
    auto loadout = std::make_shared<net::LobbyRecord110>();
    loadout->SetField0(11);
    loadout->SetField2(21);
    loadout->SetField4(41);
    loadout->SetField5({41, 42});
    loadout->SetField6(31);
    loadout->SetField7({31, 32});
    roster.SetField1(std::move(loadout));
  }
  Push(1044, &roster);
}

void LobbyPeer::CloseRoomAfterMatch(const RoomMatchScript& match) {
  net::Lobby1007Request left;
  left.SetField0(match.mateId);
  left.SetField1(match.roomId);
  Push(1007, &left);
  net::Lobby1011Request closed;
  Push(1011, &closed);
}

}  // namespace kestrel::peers
