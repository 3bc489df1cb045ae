#include "peers/PeerTraversal.h"

#include <memory>

#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::peers {

namespace {
constexpr float kArrived = 0.4f;
}  // namespace

std::shared_ptr<net::IBattleMessage> PeerTraversal::Leap(uint8_t seat, const Point3& at, const Point3& takeOff,
                                                         const Point3& overEdge, const Point3& landing) {
  auto leap = std::make_shared<net::BattleMessage8>();
  leap->Data.PlayerId = seat;
  leap->Data.CharacterPositions.Field1 = ToNet(at);
  leap->Data.CharacterPositions.Field2 = ToNet(at);
  leap->Data.Field3.Field1 = ToNet(takeOff);
  leap->Data.Field3.Field2 = ToNet(overEdge);
  leap->Data.Field3.Field3 = ToNet(landing);
  return leap;
}

void PeerTraversal::GiveUp(PeerPlayers& players) {
  if (PeerPlayers::Player* climber = seat_ ? players.Find(seat_) : nullptr) climber->held = false;
  phase_ = Phase::Idle, ++counts_.givenUp;
}

PeerPlayers::Messages PeerTraversal::Step(double now, PeerPlayers& players) {
  if (phase_ == Phase::Idle || (phase_ == Phase::Planned && now < setOutAt_)) return {};
  if (phase_ == Phase::Planned) {
    // The client's opponent nearest the anchor's foot; the last follower is the client's mate nearest
    // it, which the client's fire spares.
    const int clientSide = players.ClientSide();
    const bool mate = retries_ >= kMostRetries;
    seat_ = 0;
    float nearest = 0;
    for (const PeerPlayers::Player& p : players.All()) {
      if (!p.simulated || !p.alive || p.held || (p.side == clientSide) != mate) continue;
      const float d = GroundDistance(p.position, kFoot);
      if (!seat_ || d < nearest) seat_ = p.seat, nearest = d;
    }
    if (!seat_) {
      GiveUp(players);
      return {};
    }
    phase_ = Phase::ToFoot;
  }
  PeerPlayers::Player* climber = players.Find(seat_);
  if (!climber || !climber->alive) {
    GiveUp(players);
    // One that fell before its leap (the client's fire finds it on the dock): the next opponent takes the act
    // up from the anchor's foot, a few times at most.
    if (climber && counts_.leaps == 0 && ++retries_ <= kMostRetries) phase_ = Phase::Planned, setOutAt_ = now;
    return {};
  }
  PeerPlayers::Messages out;
  switch (phase_) {
    case Phase::ToFoot: {
      if (GroundDistance(climber->position, kFoot) >= kArrived) {
        // At a sprint: up before the client's player, who comes to the yard's north side, looks for enemies.
        if (!players.Steer(seat_, kFoot, true)) GiveUp(players);
        return {};
      }
      PeerPlayers::HoldAt(*climber, kFoot, kFacing);
      auto enter = std::make_shared<net::BattleMessage116>();
      enter->Data.PlayerId = seat_;
      enter->Data.Field2 = kAnchor;
      enter->Data.Field3 = false;  // from the bottom
      out.push_back(enter);
      ++counts_.anchorsEntered;
      dueAt_ = now + kOnAnchorSeconds;
      phase_ = Phase::OnAnchor;
      return out;
    }
    case Phase::OnAnchor: {
      if (now < dueAt_) return {};
      auto exit = std::make_shared<net::BattleMessage118>();
      exit->Data.PlayerId = seat_;
      exit->Data.Field2 = kAnchor;
      exit->Data.Field3 = true;  // at the top
      out.push_back(exit);
      ++counts_.anchorsLeft;
      climber->position = kOnDock;
      dueAt_ = now + kExitSeconds;
      phase_ = Phase::OnDock;
      return out;
    }
    case Phase::OnDock: {
      if (now < dueAt_) return {};
      out.push_back(Leap(seat_, kOnDock, kTakeOff, kOverEdge, kLanding));
      ++counts_.leaps;
      dueAt_ = now + kLeapSeconds;
      phase_ = Phase::Leaping;
      return out;
    }
    case Phase::Leaping: {
      if (now < dueAt_) return {};
      // Down on the ground: it walks on from the landing.
      PeerPlayers::ReleaseAt(*climber, kLanding, now);
      players.Steer(seat_, kWalkOn);  // walled, it stands where it landed
      phase_ = Phase::Idle;
      return {};
    }
    default:
      return {};
  }
}

}  // namespace kestrel::peers
