#include "peers/PeerRopeWindow.h"

#include <iterator>
#include <memory>

#include "net/battle/messages/messages_reports.gen.h"
#include "peers/PeerRope.h"

namespace kestrel::peers {

namespace {
constexpr float kArrived = 0.4f;
constexpr double kLookForSeconds = 10.0;

// The ways round the warehouse to the foot, from the south yard and from the north one (between the north
// yard's crate and barrier, then down the east yard); each ends at the foot.
constexpr Point3 kFromSouth[] = {{10.5f, 0.0f, -8.0f}, PeerRopeWindow::kFoot};
constexpr Point3 kFromNorth[] = {{6.0f, 0.0f, 10.2f}, {16.0f, 0.0f, 10.2f}, {16.0f, 0.0f, -1.0f}, PeerRopeWindow::kFoot};

// Where the climber hangs on the rope beside the window when it tries to enter.
constexpr Point3 kOnRope{PeerRopeWindow::kFoot.x - 0.3f, 1.2f, PeerRopeWindow::kFoot.z};

net::NetVectorPairA Pair(const Point3& at) {
  net::NetVectorPairA pair;
  pair.Field1 = ToNet(at);
  pair.Field2 = ToNet(at);
  return pair;
}
}  // namespace

void PeerRopeWindow::GiveUp(PeerPlayers& players) {
  // Only a hold of its own is let go: before the throw another act may hold the mate.
  const bool holding = phase_ == Phase::Thrown || phase_ == Phase::OnRope || phase_ == Phase::Swinging ||
                       phase_ == Phase::BackOnRope;
  if (PeerPlayers::Player* climber = holding && seat_ ? players.Find(seat_) : nullptr) climber->held = false;
  phase_ = Phase::Idle, ++counts_.givenUp;
}

bool PeerRopeWindow::SteerToFoot(PeerPlayers& players, const PeerPlayers::Player& climber) {
  // The point of either way nearest the foot that the climber sees straight from where it stands.
  const Point3* best = nullptr;
  size_t bestLeft = 0;
  for (const auto& [first, count] : {std::pair{kFromSouth, std::size(kFromSouth)}, std::pair{kFromNorth, std::size(kFromNorth)}}) {
    for (size_t i = count; i-- > 0;) {
      if (!players.LegIsClear(climber.position, first[i])) continue;
      const size_t left = count - 1 - i;
      if (!best || left < bestLeft) best = &first[i], bestLeft = left;
      break;
    }
  }
  return best && players.Steer(climber.seat, *best);
}

PeerPlayers::Messages PeerRopeWindow::Step(double now, PeerPlayers& players) {
  if (phase_ == Phase::Idle || (phase_ == Phase::Planned && now < setOutAt_)) return {};
  if (phase_ == Phase::Planned) {
    // The last living mate of the client's player that no other act holds: the first ones are the other acts' picks.
    seat_ = players.FreeMateOfClient(PeerPlayers::End::Last);
    if (!seat_) {
      if (now >= setOutAt_ + kLookForSeconds) GiveUp(players);
      return {};
    }
    phase_ = Phase::ToFoot;
  }
  PeerPlayers::Player* climber = players.Find(seat_);
  // On its way a climber may fall or be sent elsewhere: another is looked for while there is time.
  const auto lost = [&] {
    if (phase_ == Phase::ToFoot && now < setOutAt_ + kLookForSeconds) {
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
    case Phase::ToFoot: {
      if (GroundDistance(climber->position, kFoot) >= kArrived) {
        if (!SteerToFoot(players, *climber)) lost();
        return {};
      }
      PeerPlayers::HoldAt(*climber, kFoot, kFacing);
      out.push_back(PeerRope::Throw(seat_, kFoot, kTop, kFacing));
      ++counts_.throws;
      dueAt_ = now + kThrowSeconds;
      phase_ = Phase::Thrown;
      return out;
    }
    case Phase::Thrown: {
      if (now < dueAt_) return {};
      auto grab = std::make_shared<net::BattleMessage12>();
      grab->Data.PlayerId = seat_;
      grab->Data.Field2.Field1 = kGrabFromGround;
      grab->Data.Field2.Field2 = ToNet({kFoot.x - 0.3f, 1.0f, kFoot.z});
      grab->Data.Field2.Field3 = ToNet(kTop);
      grab->Data.Field3.value = kFacing;
      out.push_back(grab);
      ++counts_.grabs;
      tries_ = 0;
      dueAt_ = now + kClimbSeconds;
      phase_ = Phase::OnRope;
      return out;
    }
    case Phase::OnRope:
    case Phase::BackOnRope: {
      if (now < dueAt_) return {};
      // The entry as the climber's client reports it: the rope, where it hangs, and the two points.
      auto entry = std::make_shared<net::BattleMessage18>();
      entry->Data.PlayerId = seat_;
      entry->Data.Field2 = false;
      entry->Data.Field3 = kRopeArea;
      entry->Data.CharacterPositions = Pair(kOnRope);
      entry->Data.Field5.Field1 = kIntoWindow;
      entry->Data.Field5.Field2 = ToNet(kInside);
      entry->Data.Field5.Field3 = ToNet(kInWindow);
      out.push_back(entry);
      ++counts_.windowEntries;
      ++tries_;
      dueAt_ = now + kSwingSeconds;
      phase_ = Phase::Swinging;
      return out;
    }
    case Phase::Swinging: {
      if (now < dueAt_) return {};
      if (tries_ == 1) {
        // Refused: the blend back onto the rope, upright where the entry began.
        auto back = std::make_shared<net::BattleMessage26>();
        back->Data.PlayerId = seat_;
        back->Data.Field2 = kBackOnRope;
        back->Data.CharacterPositions = Pair(kInWindow);
        back->Data.Field4.Field1 = net::NetF32(static_cast<float>(kBackSeconds));
        back->Data.Field4.Field7 = ToNet(kOnRope);
        out.push_back(back);
        ++counts_.refused;
        dueAt_ = now + kBackSeconds + kBeforeRetrySeconds;
        phase_ = Phase::BackOnRope;
        return out;
      }
      // In on the floor: it walks on from there, and its reports stand it up.
      PeerPlayers::ReleaseAt(*climber, kInside, now);
      players.Steer(seat_, kWalkOn);  // walled, it stands where it landed
      phase_ = Phase::Idle;
      return {};
    }
    default:
      return {};
  }
}

}  // namespace kestrel::peers
