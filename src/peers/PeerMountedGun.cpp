#include "peers/PeerMountedGun.h"

#include <memory>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::peers {

namespace {
constexpr float kArrived = 0.4f;
/// The gun item's weapon event for a round used, reported once done.
constexpr uint8_t kRoundUsed = 8;
constexpr uint8_t kEventDone = 4;
constexpr float kRayReach = 60.0f;

std::shared_ptr<net::IBattleMessage> ItemTarget(uint8_t seat, bool mounted) {
  auto m = std::make_shared<net::BattleMessage401>();
  m->Data.Field1 = seat;
  m->Data.Field2 = ClientGuns::DepotGun();
  m->Data.Field3 = PeerMountedGun::kOperateSlot;
  m->Data.Field4 = mounted;
  return m;
}
}  // namespace

uint8_t PeerMountedGun::Gunner(const PeerPlayers& players) {
  const int side = players.ClientSide();
  if (side == 0) return 0;
  uint8_t first = 0, last = 0;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated || p.side == side) continue;
    if (!first) first = p.seat;
    last = p.seat;
  }
  return last != first ? last : 0;
}

void PeerMountedGun::GiveUp(PeerPlayers& players) {
  if (PeerPlayers::Player* gunner = seat_ ? players.Find(seat_) : nullptr) gunner->held = gunner->spared = false;
  phase_ = Phase::Idle, ++counts_.givenUp;
}

PeerPlayers::Messages PeerMountedGun::Leave(PeerPlayers& players, double now) {
  guns_.LeaveForOther(ClientGuns::DepotGun(), seat_);
  auto leave = std::make_shared<net::BattleMessage403>();
  leave->Data.Field1 = seat_;
  leave->Data.Field2 = ClientGuns::DepotGun();
  ++counts_.leaves;
  phase_ = Phase::Idle;
  if (PeerPlayers::Player* gunner = players.Find(seat_)) {
    PeerPlayers::ReleaseAt(*gunner, kStandOff, now);
    gunner->spared = false;
  }
  return {leave};
}

PeerPlayers::Messages PeerMountedGun::EndNow(double now, PeerPlayers& players) {
  if (phase_ == Phase::Approaching || phase_ == Phase::Mounted) return Leave(players, now);
  if (phase_ != Phase::Idle) GiveUp(players);
  return {};
}

PeerPlayers::Messages PeerMountedGun::Step(double now, PeerPlayers& players) {
  if (phase_ == Phase::Idle || (phase_ == Phase::Planned && now < setOutAt_)) return {};
  if (phase_ == Phase::Planned) {
    seat_ = Gunner(players);
    PeerPlayers::Player* p = seat_ ? players.Find(seat_) : nullptr;
    if (!p || !p->alive || p->held) {
      if (now >= setOutAt_ + kLookForSeconds) GiveUp(players);
      return {};
    }
    // The fight goes on round it: the gunner is wounded on its way and on the gun, not killed.
    p->spared = true;
    phase_ = Phase::ToGun;
  }
  PeerPlayers::Player* gunner = players.Find(seat_);
  if (!gunner || !gunner->alive) {
    // Fallen on the gun or on its way: the server lets the gun go with it.
    if (phase_ == Phase::Approaching || phase_ == Phase::Mounted) return Leave(players, now);
    GiveUp(players);
    return {};
  }
  PeerPlayers::Messages out;
  switch (phase_) {
    case Phase::ToGun: {
      if (now >= setOutAt_ + kLookForSeconds) {
        GiveUp(players);
        return {};
      }
      if (GroundDistance(gunner->position, kStandOff) >= kArrived) {
        // Straight there when no wall stands between, else by the nearer door with a way on to the gun;
        // a leg a wall blocks now may open as the walks go on.
        if (players.LegIsClear(gunner->position, kStandOff)) {
          players.Steer(seat_, kStandOff);
          return {};
        }
        const Point3* door = nullptr;
        for (const Point3& d : kDoors) {
          if (!players.LegIsClear(gunner->position, d) || !players.LegIsClear(d, kStandOff)) continue;
          if (!door || GroundDistance(gunner->position, d) < GroundDistance(gunner->position, *door)) door = &d;
        }
        if (door) players.Steer(seat_, *door);
        return {};
      }
      // The client holds the gun: the gunner waits behind it while there is time.
      if (!guns_.TakeForOther(ClientGuns::DepotGun(), seat_)) return {};
      PeerPlayers::HoldAt(*gunner, kStandOff, kFacing);
      out.push_back(ItemTarget(seat_, false));
      ++counts_.stepsUp;
      dueAt_ = now + kWalkOnSeconds;
      phase_ = Phase::Approaching;
      return out;
    }
    case Phase::Approaching:
      if (now < dueAt_) return {};
      gunner->position = kOperatePoint;
      out.push_back(ItemTarget(seat_, true));
      ++counts_.mounts;
      shotsLeft_ = kRounds;
      dueAt_ = now + kFirstShotAfter;
      phase_ = Phase::Mounted;
      return out;
    case Phase::Mounted: {
      if (now < dueAt_) return {};
      if (shotsLeft_ == 0) return Leave(players, now);
      // A round of the gun's, and its ray straight out along the gun's facing.
      auto used = std::make_shared<net::BattleMessage412>();
      used->Data.Field1 = seat_;
      used->Data.Field2 = kRoundUsed;
      used->Data.Field3 = kOperateSlot;
      used->Data.Field4 = kEventDone;
      auto rays = std::make_shared<net::BattleMessage20>();
      rays->Data.Field1 = seat_;
      net::BattleMessage20Data ray;
      ray.Ray.Field1 = ToNet(kMuzzle);
      ray.Ray.Field2 = ToNet(Point3{0.0f, 0.0f, 1.0f});
      ray.Distance = kRayReach;
      rays->Data.Field3.Add(ray);
      out.push_back(used);
      out.push_back(rays);
      ++counts_.shots;
      --shotsLeft_;
      dueAt_ = now + kShotInterval;
      return out;
    }
    default:
      return {};
  }
}

}  // namespace kestrel::peers
