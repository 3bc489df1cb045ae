#include "peers/PeerRope.h"

#include <memory>

#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::peers {

namespace {
constexpr float kArrived = 0.4f;

net::NetVectorPairA Pair(const Point3& at) {
  net::NetVectorPairA pair;
  pair.Field1 = ToNet(at);
  pair.Field2 = ToNet(at);
  return pair;
}
}  // namespace

std::shared_ptr<net::IBattleMessage> PeerRope::Throw(uint8_t seat, const Point3& foot, const Point3& top, float yaw) {
  auto thrown = std::make_shared<net::BattleMessage10>();
  thrown->Data.Field1 = kRopeArea;
  thrown->Data.PlayerId = seat;
  thrown->Data.CharacterPositions = Pair(foot);
  // Where the thrower stands, the rope's end on the wall's top, the rope's height and the thrower's yaw.
  thrown->Data.Field4.Field1 = ToNet(foot);
  thrown->Data.Field4.Field2 = ToNet(top);
  thrown->Data.Field4.Field3.value = top.y;
  thrown->Data.Field4.Field4.value = yaw;
  thrown->Data.Field4.Field5 = kGroundThrow;
  return thrown;
}

PeerPlayers::Messages PeerRope::Step(double now, PeerPlayers& players) {
  if (phase_ == Phase::Idle || (phase_ == Phase::Planned && now < setOutAt_)) return {};
  if (phase_ == Phase::Planned) {
    // The last living mate of the client's player: the first ones are the other scripts' picks.
    seat_ = players.FreeMateOfClient(PeerPlayers::End::Last);
    if (!seat_) {
      GiveUp();
      return {};
    }
    phase_ = Phase::ToCorner;
  }
  PeerPlayers::Player* climber = players.Find(seat_);
  if (!climber || !climber->alive) {
    GiveUp();
    return {};
  }
  PeerPlayers::Messages out;
  switch (phase_) {
    case Phase::ToCorner:
      // Round the corner, or straight to the foot from where the corner's leg is walled.
      if (GroundDistance(climber->position, kCorner) < kArrived) {
        phase_ = Phase::ToFoot;
      } else if (!players.Steer(seat_, kCorner)) {
        if (players.Steer(seat_, kFoot)) {
          phase_ = Phase::ToFoot;
        } else {
          GiveUp();
        }
      }
      return {};
    case Phase::ToFoot: {
      if (GroundDistance(climber->position, kFoot) >= kArrived) {
        if (!players.Steer(seat_, kFoot)) GiveUp();
        return {};
      }
      PeerPlayers::HoldAt(*climber, kFoot, kFacing);
      out.push_back(Throw(seat_, kFoot, kTop, kFacing));
      ++counts_.throws;
      thrownAt_ = now;
      phase_ = Phase::Thrown;
      return out;
    }
    case Phase::Thrown: {
      if (now < thrownAt_ + kThrowSeconds) return {};
      auto grab = std::make_shared<net::BattleMessage12>();
      grab->Data.PlayerId = seat_;
      grab->Data.Field2.Field1 = kGrabFromGround;
      // The point on the rope the body takes, beside the wall above the foot, and the rope's top.
      grab->Data.Field2.Field2 = ToNet({kFoot.x - 0.3f, 1.0f, kFoot.z});
      grab->Data.Field2.Field3 = ToNet(kTop);
      grab->Data.Field3.value = kFacing;
      out.push_back(grab);
      ++counts_.grabs;
      phase_ = Phase::OnRope;
      return out;
    }
    case Phase::OnRope: {
      if (now < thrownAt_ + kThrowSeconds + kClimbSeconds) return {};
      auto leave = std::make_shared<net::BattleMessage14>();
      leave->Data.PlayerId = seat_;
      leave->Data.CharacterPositions = Pair({kTop.x + 0.35f, kTop.y - 0.5f, kTop.z});
      leave->Data.Field3.Field1 = kClimbOut;
      leave->Data.Field3.Field3 = ToNet(kRoof);
      out.push_back(leave);
      ++counts_.climbsOut;
      climber->position = kRoof;
      // Held on the roof until the next round's start places it again.
      phase_ = Phase::Idle;
      return out;
    }
    default:
      return {};
  }
}

}  // namespace kestrel::peers
