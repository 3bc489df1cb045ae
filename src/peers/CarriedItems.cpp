/*
 * Builds the messages by which a simulated player takes, releases, picks up or throws an object in
 * a round. Nothing is stored between calls: the object ids are computed from seat and round, so
 * messages built separately still name the same object. RoundPlay chooses the actor and one of two
 * sequences, and RoundThrow does its own search because its player must also have a grenade. An
 * empty list means that no player qualified.
 */
#include "peers/CarriedItems.h"

#include <memory>

#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::peers {

// The fields sit at fixed bits: kind from 54, seat from 32, index from 16, slot at the bottom.
// Seat 3 in round 2 gives index 0x4002, so the part below the kind is 0x340020009. The mask keeps
// the index within 0x4000 to 0x4FFF, below the thrown range; round 4096 therefore repeats the id
// of round 0.
uint64_t CarriedItems::ObjectId(uint8_t seat, int round) {
  return (kCarriedKind << 54) | (static_cast<uint64_t>(seat) << 32) |
         ((kIndexBase + static_cast<uint64_t>(round & 0xFFF)) << 16) | kCarrierSlot;
}

const PeerPlayers::Player* CarriedItems::Carrier(const PeerPlayers& players) {
  for (const PeerPlayers::Player& p : players.All())
    if (p.simulated && p.alive) return &p;
  return nullptr;
}

PeerPlayers::Messages CarriedItems::RoundPlay(const PeerPlayers& players, int round, bool pickUp) {
  const PeerPlayers::Player* actor = Carrier(players);
  if (!actor) return {};
  return pickUp ? TakeAndPickUp(*actor, round) : TakeAndLetGo(*actor, round);
}

uint64_t CarriedItems::ThrownId(uint8_t seat, int round) {
  return (kThrownKind << 54) | (static_cast<uint64_t>(seat) << 32) |
         ((kThrownIndexBase + static_cast<uint64_t>(round & 0xFFF)) << 16) | kThrowSlot;
}

PeerPlayers::Messages CarriedItems::RoundThrow(const PeerPlayers& players, int round,
                                              const std::function<bool(const PeerPlayers::Player&)>& carriesGrenade) {
  PeerPlayers::Messages out;
  for (const PeerPlayers::Player& p : players.All()) {
    // A living simulated player without a grenade is passed over and the search goes on, so the
    // thrower can be someone other than the player Carrier finds.
    if (!p.simulated || !p.alive || !carriesGrenade(p)) continue;
    auto thrown = std::make_shared<net::BattleMessage129>();
    thrown->Data.Field1 = p.seat;
    thrown->Data.Field2 = ThrownId(p.seat, round);
    net::NetVector3& at = thrown->Data.Field3.Field1;
    at.X.value = p.position.x, at.Y.value = p.position.y + 1.4f, at.Z.value = p.position.z + 0.5f;
    thrown->Data.Field3.Field2.Y.value = p.yaw;
    thrown->Data.Field4.value = true;
    out.push_back(thrown);
    break;
  }
  return out;
}

PeerPlayers::Messages CarriedItems::TakeAndPickUp(const PeerPlayers::Player& actor, int round) {
  PeerPlayers::Messages out = TakeAndLetGo(actor, round);
  // Removes the release and keeps the take. This relies on TakeAndLetGo putting the release last;
  // a message added after it there would be dropped here instead.
  out.pop_back();
  auto picked = std::make_shared<net::BattleMessage368>();
  picked->Data.Field1 = ObjectId(actor.seat, round);
  picked->Data.Field2 = 1;
  picked->Data.Field3 = actor.seat;
  out.push_back(picked);
  return out;
}

PeerPlayers::Messages CarriedItems::TakeAndLetGo(const PeerPlayers::Player& actor, int round) {
  PeerPlayers::Messages out;
  // The take has to come before the release, and both carry the same id and pose, so the second
  // acts on the object made by the first.
  for (bool attach : {true, false}) {
    auto notice = std::make_shared<net::BattleMessage363>();
    notice->Data.Field1 = actor.seat;
    notice->Data.ObjectId = ObjectId(actor.seat, round);
    notice->Data.Field5.value = attach;
    notice->Data.Field6.Field1.Y.value = actor.yaw;
    net::NetVector3& at = notice->Data.Field6.Field2;
    at.X.value = actor.position.x, at.Y.value = actor.position.y + 1.2f, at.Z.value = actor.position.z;
    out.push_back(notice);
  }
  return out;
}

}  // namespace kestrel::peers
