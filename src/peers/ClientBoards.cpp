/*
 * Rules on the client's requests to install, change and break boards, and counts how installs and
 * breaks end. Both methods find the slot by id and test the reach, but Answer measures from the
 * point its caller passes and Break from the position in the request. Answer always returns a
 * message, even for a refusal, while Break returns null then, so its caller must check. The
 * boards' stages are not kept here.
 */
#include "peers/ClientBoards.h"

#include <algorithm>

#include "core/Log.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/PeerBarricade.h"

namespace kestrel::peers {

std::shared_ptr<net::IBattleMessage> ClientBoards::Answer(const net::BattleMessage49& request, uint8_t seat,
                                                          const Point3& at, const std::vector<MapWalls::Slot>& slots) {
  const uint32_t id = static_cast<uint32_t>(request.Data.Field1.value);
  const uint8_t asked = static_cast<uint8_t>(request.Data.Stage.value);
  auto stage = std::make_shared<net::BattleMessage48>();
  stage->Data.Field1 = id;
  // The seat fills the upper 32 bits and the lower half stays zero: seat 2 becomes 0x200000000.
  stage->Data.Field2 = net::NetU64(static_cast<uint64_t>(seat) << 32);
  // Stages other than the two installs return here and touch no counter. A request for 3 is
  // answered with 3, while one for 9 lies above the installs and is answered with 0.
  if (asked != kFrontInstall && asked != kBackInstall) {
    stage->Data.Field3 = asked > kBackInstall ? 0 : asked;
    return stage;
  }
  const auto slot = std::find_if(slots.begin(), slots.end(), [id](const MapWalls::Slot& s) {
    return s.id == static_cast<int32_t>(id);
  });
  // The end test must stay first, since the reach test dereferences the iterator.
  if (slot == slots.end() || !PeerBarricade::InReach(at, *slot)) {
    Log::Warning("battle peer: the client's board on slot " + std::to_string(id) +
                 (slot == slots.end() ? ", which the map lacks," : " out of reach") + " is refused");
    ++refused_;
    stage->Data.Field3 = 0;
    return stage;
  }
  ++installed_;
  stage->Data.Field3 = asked == kFrontInstall ? PeerBarricade::kFrontBoard : 2;
  return stage;
}

std::shared_ptr<net::IBattleMessage> ClientBoards::Break(const net::BattleMessage453& request,
                                                         const std::vector<MapWalls::Slot>& slots) {
  const uint32_t id = static_cast<uint32_t>(request.Data.Field1.value);
  const auto slot = std::find_if(slots.begin(), slots.end(), [id](const MapWalls::Slot& s) {
    return s.id == static_cast<int32_t>(id);
  });
  if (slot == slots.end() || !PeerBarricade::InReach(FromNet(request.Data.Field2), *slot)) {
    Log::Warning("battle peer: the client's break of the board on slot " + std::to_string(id) +
                 (slot == slots.end() ? ", which the map lacks," : " out of reach") + " is refused");
    ++breaksRefused_;
    return nullptr;
  }
  ++broken_;
  auto broken = std::make_shared<net::BattleMessage454>();
  // The notice repeats the request's data whole, the slot and the player's position included.
  broken->Data = request.Data;
  return broken;
}

}  // namespace kestrel::peers
