/*
 * Turns a set-off request into one batch of messages, the blast's hits first and the charge's
 * release last. ObjectPlacements decides whether the charge may go off and where it stands;
 * PeerPlayers works out the hits.
 */
#include "peers/ClientPlantedCharges.h"

#include <memory>
#include <string>

#include "core/Log.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ObjectPlacements.h"

namespace kestrel::peers {

ClientPlantedCharges::Messages ClientPlantedCharges::SetOff(const net::BattleMessage374& request, uint8_t player,
                                                            ObjectPlacements& placements, PeerPlayers& players) {
  const uint64_t id = request.Data.ObjectId.value;
  std::string error;
  const auto at = placements.GoOff(id, player, kind_, error);
  if (!at) {
    ++counts_.refused;
    Log::Warning("battle peer: the client's set-off (item " + std::to_string(request.Data.SlotId.value) +
                 ") refused: " + error);
    return {};
  }
  ++counts_.setOff;
  const Point3 centre{(*at)[0], (*at)[1], (*at)[2]};
  // The players' hit count runs on across blasts, so only the difference belongs to this one: 7
  // before and 9 after adds 2.
  const int hitsBefore = players.GetCounts().hits;
  Messages out = players.ClientBlast(centre, kBlastReach, counts_.sheltered);
  counts_.playersHit += players.GetCounts().hits - hitsBefore;
  // Blast centres gather here until TakeBlasts empties the list.
  blasts_.push_back(centre);
  auto released = std::make_shared<net::BattleMessage368>();
  released->Data.Field1 = id;
  released->Data.Field2 = kReleased;
  out.push_back(std::move(released));
  return out;
}

}  // namespace kestrel::peers
