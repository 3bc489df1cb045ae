/*
 * Drives one downed-mate act as a small state machine: Step advances it and returns the messages
 * that are due. The phase goes from Planned to Down, with Placed between them in the revive form,
 * and ends at Idle. dueAt_ holds each step back until its time, and sent_ picks the next step
 * while the mate is down. Revive sends nothing itself; it only sets upAt_, which a later Step
 * reads.
 */
#include "peers/PeerMateDowned.h"

#include <memory>

#include "core/Log.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::peers {

namespace {
std::shared_ptr<net::IBattleMessage> StateReport(const PeerPlayers::Player& mate, uint8_t kind) {
  auto report = std::make_shared<net::BattleMessage4>();
  report->Data.PlayerId = mate.seat;
  report->Data.CharacterPositions.Field1 = ToNet(mate.position);
  report->Data.CharacterPositions.Field2 = ToNet(mate.position);
  report->Data.ReportKind = kind;
  return report;
}

// The position report that shows the mate where the act put it, standing.
std::shared_ptr<net::IBattleMessage> PositionOf(const PeerPlayers::Player& mate) {
  auto moved = std::make_shared<net::BattleMessage16>();
  moved->Data.PlayerId = mate.seat;
  moved->Data.CharacterPositions.Field1 = ToNet(mate.position);
  moved->Data.CharacterPositions.Field2 = ToNet(mate.position);
  moved->Data.MotionState = 1;
  return moved;
}

// Takes the first player that is not simulated as the client's; null when there is none, and Step
// then leaves the mate where it stands.
const PeerPlayers::Player* ClientOf(PeerPlayers& players) {
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated) return &p;
  }
  return nullptr;
}
}  // namespace

void PeerMateDowned::Revive(double now, uint8_t seat, int value) {
  // Seat 0 is ruled out because seat_ is 0 while no mate has been chosen, so the two would match.
  // A report during Placed is refused too, as the mate is not down yet.
  const bool down = phase_ == Phase::Down && reviveForm_ && seat == seat_ && seat != 0;
  const bool known = value == kReviveStarted || value == kReviveAbandoned;
  // With the up notice sent at 50.0, a report at 51.5 is late and one at 52.5 is refused. Once the
  // next act is planned the phase is no longer Idle, so the slack ends there as well.
  if (!down && known && phase_ == Phase::Idle && upSentAt_ >= 0 && now - upSentAt_ <= kLateSlack && seat == seat_ &&
      seat != 0) {
    ++counts_.reviveLate;
    Log::Info("battle peer, late report: the client's revive report " + std::to_string(value) + " on player " +
              std::to_string(seat) + " came after the mate was up; nothing to do");
    return;
  }
  if (!down || !known) {
    ++counts_.reviveRefused;
    Log::Warning("battle peer: the client's revive report " + std::to_string(value) + " on player " +
                 std::to_string(seat) + " is refused: " +
                 (!down ? "no downed mate of the act is that player" : "the value is neither a start nor an abandonment"));
    return;
  }
  if (value == kReviveStarted) {
    ++counts_.reviveStarts;
    // A repeated start runs the time anew: starts at 10.0 and 11.0 get the mate up at 13.0, not
    // 12.0.
    upAt_ = now + kReviveSeconds;
  } else {
    ++counts_.reviveAbandons;
    upAt_ = -1;
  }
}

// Expects seat_ to name this mate already. Clearing sent_ and upAt_ keeps a revive time left by an
// earlier act from getting this mate up.
PeerPlayers::Messages PeerMateDowned::Down(double now, PeerPlayers::Player& mate) {
  mate.held = true;
  ++counts_.downed;
  sent_ = 0;
  upAt_ = -1;
  dueAt_ = now + kGap;
  phase_ = Phase::Down;
  return {PeerKnockDown::Notice(seat_, kDowned)};
}

// Keeps seat_, since Mate() and the late-report check in Revive still read it after the act.
void PeerMateDowned::Release(PeerPlayers& players) {
  if (PeerPlayers::Player* mate = seat_ ? players.Find(seat_) : nullptr) mate->held = false;
  phase_ = Phase::Idle;
}

void PeerMateDowned::EndNow(PeerPlayers& players) {
  // An act that was only planned ends without counting as given up.
  if (phase_ == Phase::Down || phase_ == Phase::Placed) ++counts_.givenUp, Release(players);
  phase_ = Phase::Idle;
}

PeerPlayers::Messages PeerMateDowned::Step(double now, PeerPlayers& players) {
  if (phase_ == Phase::Idle || now < dueAt_) return {};
  if (phase_ == Phase::Planned) {
    // The mate is chosen when the act falls due, not in Plan, so the choice rests on the players
    // as they are then.
    seat_ = players.FreeMateOfClient(PeerPlayers::End::First);
    PeerPlayers::Player* mate = seat_ ? players.Find(seat_) : nullptr;
    if (!mate) {
      ++counts_.givenUp;
      phase_ = Phase::Idle;
      return {};
    }
    if (!reviveForm_) return Down(now, *mate);
    // Beside the client's player first, so the mate lies where it can be revived.
    const PeerPlayers::Player* client = ClientOf(players);
    const Point3 at = client ? Point3{client->position.x + kBeside, client->position.y, client->position.z}
                             : mate->position;
    PeerPlayers::HoldAt(*mate, at, mate->yaw);
    dueAt_ = now + kGap;
    phase_ = Phase::Placed;
    return {PositionOf(*mate)};
  }
  PeerPlayers::Player* mate = players.Find(seat_);
  if (!mate || !mate->alive) {
    ++counts_.givenUp;
    Release(players);
    return {};
  }
  if (phase_ == Phase::Placed) return Down(now, *mate);
  // The gap counts from this call, not from the old due time, so a late call shifts the later
  // steps instead of bunching them.
  dueAt_ = now + kGap;
  PeerPlayers::Messages out;
  // The revive form waits in the main form for the client's revive to run its time.
  if (reviveForm_ && sent_ > 0) {
    // Undoes the gap set above so that each call checks upAt_; otherwise the mate could get up as
    // much as 0.9 seconds late.
    dueAt_ = now;
    if (upAt_ < 0 || now < upAt_) return {};
    out.push_back(PeerKnockDown::Notice(seat_, kUp));
    ++counts_.ups, ++counts_.revived;
    upSentAt_ = now;
    mate->nextPositionAt = now;
    mate->nextPoseAt = now;
    Release(players);
    return out;
  }
  // The switch sees the count before the increment. Downed at 102.0, the mate reports the main
  // form at 102.9, takes the second at 103.8, the main one again at 104.7 and is up at 105.6. The
  // revive form gets here for case 0 only.
  switch (sent_++) {
    case 0:  // the mate's knock-down has run into the main downed form
      out.push_back(StateReport(*mate, kMainFormKind));
      ++counts_.stateReports;
      break;
    case 1:
      out.push_back(PeerKnockDown::Notice(seat_, kSecondForm));
      out.push_back(StateReport(*mate, kSecondFormKind));
      ++counts_.secondForms, ++counts_.stateReports;
      break;
    case 2:
      out.push_back(PeerKnockDown::Notice(seat_, kMainForm));
      out.push_back(StateReport(*mate, kMainFormKind));
      ++counts_.mainForms, ++counts_.stateReports;
      break;
    default:
      // Up again, it walks on from where it went down.
      out.push_back(PeerKnockDown::Notice(seat_, kUp));
      ++counts_.ups;
      mate->nextPositionAt = now;
      mate->nextPoseAt = now;
      Release(players);
      break;
  }
  return out;
}

}  // namespace kestrel::peers
