#include "peers/PeerVault.h"

#include <memory>

#include "net/battle/messages/messages_reports.gen.h"
#include "peers/PeerTraversal.h"

namespace kestrel::peers {

namespace {
constexpr float kArrived = 0.4f;
}  // namespace

void PeerVault::GiveUp(PeerPlayers& players) {
  if (PeerPlayers::Player* climber = seat_ ? players.Find(seat_) : nullptr) climber->held = false;
  phase_ = Phase::Idle, ++counts_.givenUp;
}

PeerPlayers::Messages PeerVault::Step(double now, PeerPlayers& players) {
  if (phase_ == Phase::Idle || (phase_ == Phase::Planned && now < setOutAt_)) return {};
  if (phase_ == Phase::Planned) {
    // The client's opponent nearest the wall's foot with a way there, straight or by the approach;
    // after a while a mate of the client's, when no opponent has one.
    const int clientSide = players.ClientSide();
    seat_ = 0;
    float nearest = 0;
    bool straight = false;
    const bool approachOpen = players.LegIsClear(kApproach, kFoot);
    const bool matesToo = now >= setOutAt_ + kOpponentsOnlySeconds;
    for (const bool mates : {false, true}) {
      if (seat_ || (mates && !matesToo)) break;
      for (const PeerPlayers::Player& p : players.All()) {
        if (!p.simulated || !p.alive || p.held || (p.side == clientSide) != mates) continue;
        const bool direct = players.LegIsClear(p.position, kFoot);
        if (!direct && !(approachOpen && players.LegIsClear(p.position, kApproach))) continue;
        const float d = GroundDistance(p.position, kFoot);
        if (!seat_ || d < nearest) seat_ = p.seat, nearest = d, straight = direct;
      }
    }
    if (!seat_) {
      // Nobody has a way there yet: the walks go on, and someone may come by.
      if (now >= setOutAt_ + kLookForSeconds) GiveUp(players);
      return {};
    }
    phase_ = straight ? Phase::ToFoot : Phase::ToApproach;
  }
  PeerPlayers::Player* climber = players.Find(seat_);
  // On its way a climber may fall or be sent elsewhere: another is looked for while there is time.
  const bool onItsWay = phase_ == Phase::ToApproach || phase_ == Phase::ToFoot;
  const auto lost = [&] {
    if (onItsWay && now < setOutAt_ + kLookForSeconds) {
      phase_ = Phase::Planned;
    } else {
      GiveUp(players);
    }
  };
  if (!climber || !climber->alive) {
    lost();
    return {};
  }
  PeerPlayers::Messages out;
  switch (phase_) {
    case Phase::ToApproach:
      if (GroundDistance(climber->position, kApproach) < kArrived) {
        phase_ = Phase::ToFoot;
      } else if (!players.Steer(seat_, kApproach)) {
        lost();
      }
      return {};
    case Phase::ToFoot: {
      if (GroundDistance(climber->position, kFoot) >= kArrived) {
        if (!players.Steer(seat_, kFoot)) lost();
        return {};
      }
      PeerPlayers::HoldAt(*climber, kFoot, kFacing);
      // The climb onto the wall: where the climber stands, and the point on the top it ends at.
      auto climb = std::make_shared<net::BattleMessage6>();
      climb->Data.PlayerId = seat_;
      climb->Data.CharacterPositions.Field1 = ToNet(kFoot);
      climb->Data.CharacterPositions.Field2 = ToNet(kFoot);
      climb->Data.Field3.Field1 = ToNet(kOnTop);
      out.push_back(climb);
      ++counts_.climbs;
      climber->position = kOnTop;
      dueAt_ = now + kOnTopSeconds;
      phase_ = Phase::OnTop;
      return out;
    }
    case Phase::OnTop: {
      if (now < dueAt_) return {};
      out.push_back(PeerTraversal::Leap(seat_, kOnTop, kOnTop, kOverEdge, kLanding));
      ++counts_.leaps;
      dueAt_ = now + kLeapSeconds;
      phase_ = Phase::Leaping;
      return out;
    }
    case Phase::Leaping: {
      if (now < dueAt_) return {};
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
