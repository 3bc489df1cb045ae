/*
 * Runs one player's toxin removal through phases that only move forward: Idle, Planned, Removing,
 * Done. Plan arms it, repeated Step calls start and end it, and EndNow closes what is still open
 * when the round ends. Finish is the one way out of Removing, so both endings share the lifting of
 * the slow.
 */
#include "peers/PeerToxinRemoval.h"

#include <memory>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::peers {

namespace {
bool Free(const PeerPlayers::Player& p) {
  return p.simulated && p.alive && !p.held && p.throwPhase == 0 && p.switchBackAt < 0;
}
}  // namespace

void PeerToxinRemoval::Plan(double now) {
  // A later round's call finds the phase past Idle and changes nothing.
  if (phase_ != Phase::Idle) return;
  phase_ = Phase::Planned;
  dueAt_ = now + kRemoveAfter;
}

PeerPlayers::Player* PeerToxinRemoval::Pick(PeerPlayers& players) {
  const int clientSide = players.ClientSide();
  PeerPlayers::Player* mate = nullptr;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!Free(p)) continue;
    PeerPlayers::Player* found = players.Find(p.seat);
    // An opponent ends the search at once, while a mate is only remembered, as an opponent may
    // still follow in the list.
    if (p.side != clientSide) return found;
    if (!mate) mate = found;
  }
  return mate;
}

PeerToxinRemoval::Messages PeerToxinRemoval::Step(double now, PeerPlayers& players) {
  if (phase_ == Phase::Planned && now >= dueAt_) {
    PeerPlayers::Player* remover = Pick(players);
    if (!remover) return {};  // waited for until one is free, or the round ends
    seat_ = remover->seat;
    auto signal = std::make_shared<net::BattleMessage349>();
    signal->Data.Field1 = seat_;
    ++counts_.signals;
    ++counts_.slowed;
    // The due time now marks the end: a removal begun at 20.0 finishes at the first Step from 21.3
    // on.
    dueAt_ = now + kRemovalSeconds;
    phase_ = Phase::Removing;
    return {signal, Slow(seat_, true)};
  }
  if (phase_ != Phase::Removing) return {};
  const PeerPlayers::Player* remover = players.Find(seat_);
  // Tested before the time, so a remover found dead when the action would have ended still counts
  // as cut short.
  if (!remover || !remover->alive) return Finish(players, true);
  if (now < dueAt_) return {};
  return Finish(players, false);
}

PeerToxinRemoval::Messages PeerToxinRemoval::Finish(PeerPlayers& players, bool cutShort) {
  Messages out;
  PeerPlayers::Player* remover = players.Find(seat_);
  // A fallen remover's board keeps no slow into its revival either.
  if (remover) {
    out.push_back(Slow(seat_, false));
    ++counts_.unslowed;
  }
  if (remover && remover->alive) {
    auto gun = std::make_shared<net::BattleMessage509>();
    gun->Data.Field1 = seat_;
    gun->Data.Field2.value = kGunSlot;
    out.push_back(gun);
  }
  ++(cutShort ? counts_.cutShort : counts_.done);
  phase_ = Phase::Done;
  return out;
}

std::shared_ptr<net::IBattleMessage> PeerToxinRemoval::Slow(uint8_t seat, bool on) {
  auto slow = std::make_shared<net::BattleMessage371>();
  slow->Data.Field1 = seat;
  slow->Data.Field2 = kSlowAttribute;
  slow->Data.Field3.value = on ? 1.0f : 0.0f;
  return slow;
}

PeerToxinRemoval::Messages PeerToxinRemoval::EndNow(PeerPlayers& players) {
  if (phase_ == Phase::Removing) return Finish(players, true);
  // An Idle phase is left alone, so a Plan after this can still arm the removal.
  if (phase_ == Phase::Planned) {
    ++counts_.skipped;
    phase_ = Phase::Done;
  }
  return {};
}

}  // namespace kestrel::peers
