/*
 * Builds the messages around a strike as plain lists for the caller to send, and keeps no state of
 * its own. Striker picks the actor, Before makes the relays ahead of the hit, and LetGo ends the
 * carrying. The object's id is worked out afresh from seat and round, so LetGo names the object of
 * Before only when given the same actor and round.
 */
#include "peers/StrikeRelays.h"

#include <memory>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "peers/CarriedItems.h"

namespace kestrel::peers {

namespace {

// The kind sits from bit 54, the seat from bit 32, the index from bit 16 and the slot below. Seat
// 3 in round 2 gives index 0x4802, so 0x348020000 before kind and slot are added. The mask keeps
// the index at 0x57FF or less, clear of the seat's bits; rounds 4096 apart share an id.
uint64_t RelayedObject(const PeerPlayers::Player& actor, int round) {
  return (CarriedItems::kCarriedKind << 54) | (static_cast<uint64_t>(actor.seat) << 32) |
         ((StrikeRelays::kIndexBase + static_cast<uint64_t>(round & 0xFFF)) << 16) | CarriedItems::kCarrierSlot;
}

std::shared_ptr<net::BattleMessage363> CarriedNotice(const PeerPlayers::Player& actor, int round, bool attach) {
  auto notice = std::make_shared<net::BattleMessage363>();
  notice->Data.Field1 = actor.seat;
  notice->Data.ObjectId = RelayedObject(actor, round);
  notice->Data.Field5.value = attach;
  notice->Data.Field6.Field1.Y.value = actor.yaw;
  Point3 chest = actor.position;
  chest.y += 1.4f;
  notice->Data.Field6.Field2 = ToNet(chest);
  return notice;
}

}  // namespace

const PeerPlayers::Player* StrikeRelays::Striker(const PeerPlayers& players, const PeerPlayers::Player& target,
                                                 uint8_t roundCarrier) {
  const PeerPlayers::Player* striker = nullptr;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated || !p.alive || p.side == target.side) continue;
    // The first match stays unless it is the round's carrier, which the next match replaces. With
    // seats 4, 5 and 6 fit and 4 the carrier, 5 is returned; with 4 alone, 4 is.
    if (!striker || striker->seat == roundCarrier) striker = &p;
  }
  return striker;
}

PeerPlayers::Messages StrikeRelays::LetGo(const PeerPlayers::Player& actor, int round) {
  return {CarriedNotice(actor, round, false)};
}

PeerPlayers::Messages StrikeRelays::Before(const PeerPlayers::Player& actor, const PeerPlayers::Player& target,
                                          int round, bool withObject) {
  PeerPlayers::Messages out;
  Point3 chest = actor.position;
  chest.y += 1.4f;
  Point3 aimed = target.position;
  aimed.y += 1.2f;

  // The shot's trail, from the striker's chest to the client's.
  auto trails = std::make_shared<net::BattleMessage45>();
  trails->Data.Field1 = actor.seat;
  net::BattleData9 trail;
  trail.Field1.Field1 = actor.seat;
  trail.Field1.LocalPoint = ToNet(chest);
  // LocalNormal holds the trail's end point here, not a direction.
  trail.Field1.LocalNormal = ToNet(aimed);
  trails->Data.Field2.Add(trail);
  out.push_back(trails);

  // The client is shown the striker's item pair.
  auto shown = std::make_shared<net::BattleMessage62>();
  shown->Data.Field1 = actor.seat;
  shown->Data.Field2 = target.seat;
  shown->Data.Field3.Field1 = kTargetSlot;
  shown->Data.Field4 = ToNet(chest);
  out.push_back(shown);

  // The striker's rifle takes the client's player as its target.
  auto aim = std::make_shared<net::BattleMessage227>();
  aim->Data.Field1 = actor.seat;
  aim->Data.Field2 = kTargetSlot;
  aim->Data.Field4 = target.seat;
  out.push_back(aim);

  // Its carried object: made on it, handed to it, linked, and its id's low half passed on.
  if (!withObject) return out;
  const uint64_t object = RelayedObject(actor, round);
  out.push_back(CarriedNotice(actor, round, true));
  // The three message types differ in where the id goes, so each call brings its own fill; only
  // the actor's seat in Field1 is common to them.
  const auto relay = [&out, &actor, object](auto message, auto fill) {
    message->Data.Field1 = actor.seat;
    fill(message->Data, object);
    out.push_back(message);
  };
  relay(std::make_shared<net::BattleMessage373>(), [](auto& d, uint64_t id) { d.Field3 = id; d.Field4 = 1; });
  relay(std::make_shared<net::BattleMessage375>(), [](auto& d, uint64_t id) { d.Field3 = id; d.Field4.value = true; });
  relay(std::make_shared<net::BattleMessage365>(), [](auto& d, uint64_t id) { d.Field2 = id; d.Field3 = 2; });
  return out;
}

}  // namespace kestrel::peers
