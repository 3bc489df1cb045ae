/*
 * Runs one timed aim on a held player with two clocks, where a negative value means not set: the
 * start time while an aim is due, the end time while one is going on. Plan arms the first, Step
 * moves from it to the second, and Step or EndNow closes the aim through Lower. Plan clears the
 * end time without sending anything, so EndNow has to close a running aim before the next Plan.
 */
#include "peers/PeerScope.h"

#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::peers {
namespace {

std::shared_ptr<net::IBattleMessage> Raised(uint8_t seat, bool raised) {
  auto m = std::make_shared<net::BattleMessage64>();
  m->Data.PlayerId = seat;
  m->Data.Field2.value = raised;
  return m;
}

std::shared_ptr<net::IBattleMessage> Sight(uint8_t seat, int32_t code) {
  auto m = std::make_shared<net::BattleMessage192>();
  m->Data.PlayerId = seat;
  m->Data.Field2.value = PeerScope::kSlot;
  m->Data.Field3 = code;
  return m;
}

}  // namespace

uint8_t PeerScope::Aimer(const PeerPlayers& players) {
  const int side = players.ClientSide();
  int seen = 0;
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated && p.side == side && ++seen == 2) return p.seat;
  }
  return 0;
}

void PeerScope::Plan(double now, uint8_t seat) {
  if (seenThrough_ || seat == 0) return;
  seat_ = seat;
  startAt_ = now + kStartAfter;
  endAt_ = -1;
}

PeerScope::Messages PeerScope::Step(double now, PeerPlayers& players) {
  Messages out;
  PeerPlayers::Player* p = seat_ ? players.Find(seat_) : nullptr;
  if (!p) return out;
  if (endAt_ >= 0) {
    if (!p->alive) {
      // Shot down mid-aim: the next round tries again.
      out = Lower(*p, now);
      ++counts_.cut;
    } else if (now >= endAt_) {
      out = Lower(*p, now);
      ++counts_.done;
      seenThrough_ = true;
    }
    return out;
  }
  if (startAt_ < 0 || now < startAt_) return out;
  // Cleared before the checks, so a skipped aim is not tried again until the next Plan.
  startAt_ = -1;
  // Down, held by another act, or with its grenade in hand: no aim this round.
  if (!p->alive || p->held || p->throwPhase != 0) {
    ++counts_.skipped;
    return out;
  }
  // Its second slot in hand: it aims once the rifle is back and drawn.
  if (p->switchBackAt >= 0) {
    // Puts the start off instead of skipping: a switch back due at 20.0 moves the aim to 20.6,
    // when the checks above run again.
    startAt_ = p->switchBackAt + kDrawTime;
    return out;
  }
  PeerPlayers::HoldAt(*p, p->position, p->yaw);
  out.push_back(Raised(p->seat, true));
  out.push_back(Sight(p->seat, kScopeOn));
  endAt_ = now + kHold;
  ++counts_.aims;
  return out;
}

PeerScope::Messages PeerScope::EndNow(PeerPlayers& players, double now) {
  startAt_ = -1;
  if (endAt_ < 0) return {};
  PeerPlayers::Player* p = players.Find(seat_);
  ++counts_.cut;
  if (p) return Lower(*p, now);
  endAt_ = -1;
  return {};
}

// Clears the end time, so a following EndNow sends nothing twice, and undoes the start in reverse
// order: sight, then weapon.
PeerScope::Messages PeerScope::Lower(PeerPlayers::Player& p, double now) {
  endAt_ = -1;
  if (p.held) PeerPlayers::ReleaseAt(p, p.position, now);
  return {Sight(p.seat, kScopeOff), Raised(p.seat, false)};
}

}  // namespace kestrel::peers
