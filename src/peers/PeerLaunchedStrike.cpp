/*
 * Plays a launched shot from an opponent at the client's player as messages spread over several
 * steps. Step goes from Planned through Flying and Ending back to Idle; the launch stores the
 * shooter, the object's id and the aim point, and the later phases work from those. EndNow closes
 * a shot under way or drops a planned one, and Step uses it for the normal end too.
 */
#include "peers/PeerLaunchedStrike.h"

#include <cmath>
#include <memory>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_events.gen.h"

namespace kestrel::peers {

namespace {
constexpr float kChest = 1.2f;  // the peer players' chest height

Point3 ChestOf(const Point3& feet) { return {feet.x, feet.y + kChest, feet.z}; }

std::shared_ptr<net::IBattleMessage> State(uint64_t id, const Point3& at, int32_t state) {
  auto m = std::make_shared<net::BattleMessage130>();
  m->Data.Field1 = id;
  m->Data.Field2.Position = ToNet(at);
  m->Data.Field3 = state;
  return m;
}
}  // namespace

uint64_t PeerLaunchedStrike::ObjectId(uint8_t seat, uint16_t count) {
  return PackedIdUtil::Compose(kObjectKind, seat, count, kLauncherSlot);
}

// Picks by side alone, dead or alive, so Step checks for life at the launch; 0 means no opponent
// was found.
uint8_t PeerLaunchedStrike::Shooter(const PeerPlayers& players) {
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated && p.side != players.ClientSide()) return p.seat;
  }
  return 0;
}

PeerPlayers::Messages PeerLaunchedStrike::Step(double now, PeerPlayers& players) {
  PeerPlayers::Messages out;
  PeerPlayers::Player* shooter = phase_ == Phase::Planned ? players.Find(Shooter(players)) : nullptr;
  // Set again on each step until the launch; the launch and EndNow clear it, finding the shooter
  // by the same rule.
  if (shooter && now < launchAt_) shooter->spared = true;
  // The round is what takes the client's player down this time: the others' fire only wounds it till then.
  if (phase_ == Phase::Planned && now < launchAt_ && players.ClientSparedUntil() < launchAt_ + kFlightSeconds)
    players.SpareClientUntil(launchAt_ + kFlightSeconds);
  if (phase_ == Phase::Planned && now >= launchAt_) {
    if (shooter) shooter->spared = false;
    const PeerPlayers::Player* target = nullptr;
    for (const PeerPlayers::Player& p : players.All()) {
      if (!p.simulated && p.alive) target = &p;
    }
    // A dead client's player drops the plan here too, and is counted as no shooter.
    if (!shooter || !shooter->alive || !target) {
      ++counts_.noShooter;
      phase_ = Phase::Idle;
      return out;
    }
    shooter_ = shooter->seat;
    // Counted up before use, so the first launch's id carries 1.
    object_ = ObjectId(shooter_, static_cast<uint16_t>(++counts_.launched));
    const Point3 from = ChestOf(shooter->position);
    // The aim point is fixed now: the object's later states use it even if the client's player
    // moves during the flight.
    at_ = ChestOf(target->position);
    // Degrees from +z towards +x: a target 3 m off along both axes gives 45.
    const float yaw = std::atan2(at_.x - from.x, at_.z - from.z) * 57.29578f;
    // The launcher in hand for the shot, as its client reports the switch.
    auto switched = std::make_shared<net::BattleMessage511>();
    switched->Data.Field1 = shooter_;
    switched->Data.Field2.value = kLauncherSlot;
    out.push_back(switched);
    shooter->switchBackAt = now + kFlightSeconds + kEndAfter;
    auto made = std::make_shared<net::BattleMessage363>();
    made->Data.Field1 = shooter_;
    made->Data.ObjectId = object_;
    made->Data.Field5.value = true;
    made->Data.Field6.Field1 = ToNet({0, yaw, 0});
    made->Data.Field6.Field2 = ToNet(from);
    out.push_back(made);
    out.push_back(State(object_, from, 1));
    hitAt_ = now + kFlightSeconds;
    phase_ = Phase::Flying;
    return out;
  }
  if (phase_ == Phase::Flying && now >= hitAt_) {
    // An empty result is a miss; either way the object's state 2 goes out, ahead of the hit's own
    // messages.
    PeerPlayers::Messages hit = players.LaunchedHitOnClient(shooter_, object_);
    out.push_back(State(object_, at_, 2));
    if (hit.empty()) {
      ++counts_.missed;
    } else {
      ++counts_.hits;
      for (const auto& m : hit) {
        if (dynamic_cast<const net::BattleMessage51*>(m.get())) ++counts_.kills;
      }
      out.insert(out.end(), hit.begin(), hit.end());
    }
    endAt_ = now + kEndAfter;
    phase_ = Phase::Ending;
    return out;
  }
  if (phase_ == Phase::Ending && now >= endAt_) return EndNow(players);
  return out;
}

// Called before hitAt_, it ends the flight with state 3 at the aim point and the hit is never
// applied.
PeerPlayers::Messages PeerLaunchedStrike::EndNow(PeerPlayers& players) {
  if (phase_ != Phase::Flying && phase_ != Phase::Ending) {
    if (phase_ == Phase::Planned) {
      if (PeerPlayers::Player* shooter = players.Find(Shooter(players))) shooter->spared = false;
      phase_ = Phase::Idle;
    }
    return {};
  }
  phase_ = Phase::Idle;
  return {State(object_, at_, 3)};
}

}  // namespace kestrel::peers
