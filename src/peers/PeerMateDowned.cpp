#include "peers/PeerMateDowned.h"

#include <memory>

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
}  // namespace

void PeerMateDowned::Release(PeerPlayers& players) {
  if (PeerPlayers::Player* mate = seat_ ? players.Find(seat_) : nullptr) mate->held = false;
  phase_ = Phase::Idle;
}

void PeerMateDowned::EndNow(PeerPlayers& players) {
  if (phase_ == Phase::Down) ++counts_.givenUp, Release(players);
  phase_ = Phase::Idle;
}

PeerPlayers::Messages PeerMateDowned::Step(double now, PeerPlayers& players) {
  if (phase_ == Phase::Idle || now < dueAt_) return {};
  if (phase_ == Phase::Planned) {
    seat_ = players.FreeMateOfClient(PeerPlayers::End::First);
    PeerPlayers::Player* mate = seat_ ? players.Find(seat_) : nullptr;
    if (!mate) {
      ++counts_.givenUp;
      phase_ = Phase::Idle;
      return {};
    }
    mate->held = true;
    ++counts_.downed;
    sent_ = 0;
    dueAt_ = now + kGap;
    phase_ = Phase::Down;
    return {PeerKnockDown::Notice(seat_, kDowned)};
  }
  PeerPlayers::Player* mate = players.Find(seat_);
  if (!mate || !mate->alive) {
    ++counts_.givenUp;
    Release(players);
    return {};
  }
  dueAt_ = now + kGap;
  PeerPlayers::Messages out;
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
