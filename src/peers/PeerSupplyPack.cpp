/*
 * Has one mate put down an object once, in steps that share a single due time: hold the carrier
 * with the pack in its hands, pass the placement to ObjectPlacements partway through the action,
 * then bring the gun back and let go. Step drives this after Plan, and Finish is the common ending
 * for a full run, a dead carrier and EndNow. Done is final, so a later Plan does nothing.
 */
#include "peers/PeerSupplyPack.h"

#include <cmath>
#include <memory>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "peers/PeerMessageParts.h"

namespace kestrel::peers {

namespace {
// The gun comes back a moment after the place action's end, when the item has gone from the hands.
constexpr double kGunBackAfter = PeerSupplyPack::kPlaceSeconds + 0.2;
}  // namespace

uint8_t PeerSupplyPack::Carrier(const PeerPlayers& players) {
  const int side = players.ClientSide();
  if (side == 0) return 0;
  int mates = 0;
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated && p.side == side && ++mates == 2) return p.seat;
  }
  return 0;
}

uint64_t PeerSupplyPack::ObjectId(uint8_t seat) { return PackedIdUtil::Compose(kObjectKind, seat, 0, kPackSlot); }

net::BattleMessage362 PeerSupplyPack::Placement(uint8_t seat, const Point3& at, float yaw) {
  return ObjectPlacements::PlacementReport(ObjectId(seat), {at.x, at.y, at.z}, yaw);
}

void PeerSupplyPack::Plan(double now) {
  if (phase_ != Phase::Idle) return;
  phase_ = Phase::Planned;
  dueAt_ = now + kPlaceAfter;
}

ObjectPlacements::Answer PeerSupplyPack::Step(double now, PeerPlayers& players, ObjectPlacements& placements) {
  ObjectPlacements::Answer answer;
  if (phase_ == Phase::Idle || phase_ == Phase::Done || now < dueAt_) return answer;
  if (phase_ == Phase::Planned) {
    // Picked when the act is due, not at Plan; the seat is then stored so the later steps follow
    // the same player.
    PeerPlayers::Player* carrier = players.Find(Carrier(players));
    if (!carrier || !carrier->alive) {
      ++counts_.skipped;
      phase_ = Phase::Done;
      return answer;
    }
    // Not with the grenade or the second slot in hand: the pack waits for the hands.
    if (carrier->held || carrier->throwPhase != 0 || carrier->switchBackAt >= 0) return answer;
    seat_ = carrier->seat;
    yaw_ = carrier->yaw;
    constexpr float kRadians = 3.14159265f / 180.0f;
    // Yaw 0 puts the point ahead along +z and yaw 90 along +x, at the carrier's own height. It is
    // fixed here and used when the object is placed.
    at_ = {carrier->position.x + std::sin(yaw_ * kRadians) * kPlaceAhead, carrier->position.y,
           carrier->position.z + std::cos(yaw_ * kRadians) * kPlaceAhead};
    PeerPlayers::HoldAt(*carrier, carrier->position, yaw_);
    answer.messages.push_back(ItemInUse(seat_, kPackSlot));
    auto action = std::make_shared<net::BattleMessage194>();
    action->Data.Field1 = seat_;
    action->Data.Field2 = kPlaceAction;
    action->Data.Field3.value = kPlaceSeconds;
    action->Data.Field4.value = 1.0f;
    answer.messages.push_back(action);
    ++counts_.begun;
    begunAt_ = now;
    dueAt_ = now + kPlaceSeconds * kObjectShare;
    phase_ = Phase::Placing;
    return answer;
  }
  const PeerPlayers::Player* carrier = players.Find(seat_);
  if (!carrier || !carrier->alive) {
    answer.messages = Finish(players, true);
    return answer;
  }
  if (phase_ == Phase::Placing) {
    answer = placements.Place(Placement(seat_, at_, yaw_), seat_);
    // A placement that returns an error is not counted, yet the phase still moves on so the gun
    // comes back.
    if (answer.error.empty()) ++counts_.placed;
    // Measured from the action's start, so a late Step here does not push back the gun's return.
    dueAt_ = begunAt_ + kGunBackAfter;
    phase_ = Phase::Placed;
    return answer;
  }
  answer.messages = Finish(players, false);
  return answer;
}

PeerSupplyPack::Messages PeerSupplyPack::Finish(PeerPlayers& players, bool cutShort) {
  Messages out;
  PeerPlayers::Player* carrier = players.Find(seat_);
  // A dead or missing carrier gets no gun message, but the act is still counted and closed below.
  if (carrier && carrier->alive) {
    carrier->held = false;
    out.push_back(ItemInUse(seat_, kGunSlot));
  }
  if (cutShort) {
    ++counts_.skipped;
  } else {
    ++counts_.put;
  }
  phase_ = Phase::Done;
  return out;
}

PeerSupplyPack::Messages PeerSupplyPack::EndNow(PeerPlayers& players) {
  // Cut short after a successful placement, the act counts as both placed and skipped, and the
  // object is left to ObjectPlacements.
  if (phase_ == Phase::Placing || phase_ == Phase::Placed) return Finish(players, true);
  if (phase_ == Phase::Planned) {
    ++counts_.skipped;
    phase_ = Phase::Done;
  }
  return {};
}

}  // namespace kestrel::peers
