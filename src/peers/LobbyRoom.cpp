// The lobby peer's room pushes: a room's life as the lobby tells its members,
// from the player's joining to the room's closing.
#include <memory>
#include <string>
#include <vector>

#include "net/lobby/lobby.gen.h"
#include "peers/LobbyPeer.h"

namespace kestrel::peers {

namespace {
std::shared_ptr<net::LobbyRecord112> Member(int64_t id, int64_t character) {
  auto member = std::make_shared<net::LobbyRecord112>();
  member->SetField0(id);
  member->SetField1("player-" + std::to_string(id));
  member->SetField2(character);
  member->SetField3(1);
  member->SetField7("room mate");
  return member;
}

std::shared_ptr<net::LobbyRecord168> Listed(int64_t room, int64_t members, int64_t state) {
  auto entry = std::make_shared<net::LobbyRecord168>();
  entry->SetField0(room);
  entry->SetField1(members);
  entry->SetField2(state);
  return entry;
}
}  // namespace

int LobbyPeer::PushRoomLife(const RoomScript& room) {
  int pushes = 0;
  auto push = [&](int tag, net::TaggedMessage* body) {
    Push(tag, body);
    ++pushes;
  };
  // The player opens a room of its own: it is the owner and the one member.
  net::Lobby1004Request joined;
  joined.SetField0(room.roomId);
  joined.SetField1(room.value);
  joined.SetField2({Member(room.ownerId, room.ownerCharacter)});
  joined.SetField3(room.status);
  joined.SetField5(room.ownerId);
  push(1004, &joined);
  // The lobby's list of open rooms, this one first.
  net::Lobby1059Request list;
  list.SetField0({Listed(room.roomId, 1, room.status), Listed(room.roomId + 1, 3, 0)});
  push(1059, &list);
  // A mate is invited, joins, is marked, changes its character and becomes the owner.
  net::Lobby1010Request invite;
  invite.SetField0(room.roomId);
  invite.SetField1(room.mateId);
  push(1010, &invite);
  net::Lobby1005Request mate;
  mate.SetField0(Member(room.mateId, room.mateCharacter));
  push(1005, &mate);
  // The room marks the mate who joined.
  net::Lobby155Request mark;
  mark.SetField0(room.mateId);
  mark.SetField1(1);
  push(155, &mark);
  net::Lobby1033Request changed;
  changed.SetField0(room.mateId);
  changed.SetField1(room.mateCharacter + 1);
  push(1033, &changed);
  net::Lobby1008Request value;
  value.SetField0(room.value + 1);
  push(1008, &value);
  net::Lobby1035Request owner;
  owner.SetField0("player-" + std::to_string(room.mateId));
  push(1035, &owner);
  // The room's notice (0: the room is ready to start), then the mate leaves and the room closes.
  net::Lobby1027Request notice;
  notice.SetField0(0);
  push(1027, &notice);
  net::Lobby1007Request left;
  left.SetField0(room.mateId);
  left.SetField1(room.roomId);
  push(1007, &left);
  net::Lobby1011Request closed;
  push(1011, &closed);
  return pushes;
}

}  // namespace kestrel::peers
