/*
 * Runs a single throw through the phases Idle, Planned, Out and Done, moved on by a caller that
 * polls Step with its own clock. Plan sets the due time, Step turns what has fallen due into
 * messages for the caller to send, and EndNow cuts short whatever is still going. dueAt_ serves
 * twice: as the throw's time while Planned and as the removal's while Out. The gun's return has
 * its own timer beside the phases. Done is never left, so a later Plan does nothing.
 */
#include "peers/PeerZoneCharge.h"

#include <algorithm>
#include <cmath>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "peers/ObjectAnswers.h"

namespace kestrel::peers {

namespace {
constexpr float kChestHeight = 1.2f;
constexpr float kRadians = 3.14159265f / 180.0f;

// The thrower's switch to the item of a slot, relayed to the other clients.
std::shared_ptr<net::BattleMessage511> ItemSwitch(uint8_t seat, uint16_t slot) {
  auto m = std::make_shared<net::BattleMessage511>();
  m->Data.Field1 = seat;
  m->Data.Field2.value = slot;
  return m;
}

}  // namespace

uint8_t PeerZoneCharge::Thrower(const PeerPlayers& players) {
  const int side = players.ClientSide();
  if (side == 0) return 0;
  // Whether the player is alive is left out on purpose of the choice: when the thrower falls, Step
  // finds the same seat fallen and skips the throw, and no team mate takes it over.
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated && p.side != side) return p.seat;
  }
  return 0;
}

uint64_t PeerZoneCharge::ObjectId(uint8_t seat) { return PackedIdUtil::Compose(kObjectKind, seat, 0, kChargeSlot); }

void PeerZoneCharge::Plan(double now, double after) {
  if (phase_ != Phase::Idle) return;
  phase_ = Phase::Planned;
  dueAt_ = now + std::max(0.0, after);
}

PeerZoneCharge::Messages PeerZoneCharge::Step(double now, PeerPlayers& players) {
  Messages out;
  // Checked ahead of the phase, so the gun still comes back once the phase is Done. After a launch
  // at 10 s the gun is due at 11 s and the removal at 14.5 s.
  if (gunBackAt_ >= 0 && now >= gunBackAt_) {
    // Cleared before the check below, so the switch is tried once and not again when the hands are
    // free later.
    gunBackAt_ = -1;
    const PeerPlayers::Player* p = players.Find(seat_);
    // A fallen thrower, or one with its grenade or second slot in hand by now, keeps what it holds.
    if (p && p->alive && !p->held && p->throwPhase == 0 && p->switchBackAt < 0)
      out.push_back(ItemSwitch(seat_, kGunSlot));
  }
  if (phase_ == Phase::Idle || phase_ == Phase::Done || now < dueAt_) return out;
  if (phase_ == Phase::Out) {
    out.push_back(ObjectRemoval(id_));
    ++counts_.removed;
    phase_ = Phase::Done;
    return out;
  }
  const PeerPlayers::Player* thrower = players.Find(Thrower(players));
  if (!thrower || !thrower->alive) {
    ++counts_.skipped;
    phase_ = Phase::Done;
    return out;
  }
  // Not with the grenade or the second slot in hand: the charge waits for the hands.
  if (thrower->held || thrower->throwPhase != 0 || thrower->switchBackAt >= 0) return out;
  id_ = ObjectId(thrower->seat);
  const Point3 hand{thrower->position.x, thrower->position.y + kChestHeight, thrower->position.z};
  // Towards the nearest standing simulated enemy, as the peer's fire prefers them; else where it faces.
  float yawDegrees = thrower->yaw;
  // Negative means no enemy found yet. One at distance 0 is passed over below, as it gives no
  // direction.
  float nearest = -1;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated || !p.alive || p.side == thrower->side) continue;
    const float d = GroundDistance(p.position, thrower->position);
    if (d <= 0 || (nearest >= 0 && d >= nearest)) continue;
    nearest = d;
    // Yaw 0 looks along +z and 90 along +x: an enemy 3 m away along +x gives atan2(3, 0), so 90
    // degrees and a velocity of about (6, 2, 0).
    yawDegrees = std::atan2(p.position.x - thrower->position.x, p.position.z - thrower->position.z) / kRadians;
  }
  const float yaw = yawDegrees * kRadians;
  const Point3 velocity{std::sin(yaw) * kThrowSpeed, kThrowLift, std::cos(yaw) * kThrowSpeed};

  seat_ = thrower->seat;
  out.push_back(ItemSwitch(seat_, kChargeSlot));
  gunBackAt_ = now + kGunBackAfter;
  auto made = std::make_shared<net::BattleMessage176>();
  made->Data.Field1.value = true;
  made->Data.Field2 = id_;
  out.push_back(made);
  auto launch = std::make_shared<net::BattleMessage437>();
  launch->Data.Field1.value = kFuseMs;
  launch->Data.Field2.ObjectId = id_;
  launch->Data.Field2.Field2.Field1 = ToNet({0, yawDegrees, 0});
  launch->Data.Field2.Field2.Field2 = ToNet(hand);
  launch->Data.Field2.Field3 = ToNet(velocity);
  out.push_back(launch);
  ++counts_.launched;
  dueAt_ = now + kRemoveAfter;
  phase_ = Phase::Out;
  return out;
}

PeerZoneCharge::Messages PeerZoneCharge::EndNow() {
  Messages out;
  if (phase_ == Phase::Out) {
    out.push_back(ObjectRemoval(id_));
    ++counts_.removed;
  } else if (phase_ == Phase::Planned) {
    ++counts_.skipped;
  }
  if (phase_ != Phase::Idle) phase_ = Phase::Done;
  return out;
}

}  // namespace kestrel::peers
