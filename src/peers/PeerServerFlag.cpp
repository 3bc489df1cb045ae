/*
 * Moves one way from planned to up to done, with one due time and one list of flagged seats shared
 * by the steps. Plan takes effect only from idle, so calls in later rounds change nothing.
 */
#include "peers/PeerServerFlag.h"

#include <memory>

#include "net/battle/messages/messages_events.gen.h"

namespace kestrel::peers {

void PeerServerFlag::Plan(double now, uint8_t clientSeat) {
  if (phase_ != Phase::Idle) return;
  phase_ = Phase::Planned;
  dueAt_ = now + kRaiseAfter;
  clientSeat_ = clientSeat;
}

std::shared_ptr<net::IBattleMessage> PeerServerFlag::Flag(uint8_t seat, bool up) {
  auto flag = std::make_shared<net::BattleMessage347>();
  flag->Data.Field1.value = seat;
  flag->Data.Field2.value = up;
  return flag;
}

PeerPlayers::Messages PeerServerFlag::Step(double now, PeerPlayers& players) {
  if (now < dueAt_) return {};
  PeerPlayers::Messages out;
  if (phase_ == Phase::Planned) {
    const PeerPlayers::Player* client = players.Find(clientSeat_);
    if (client && client->alive) flagged_.push_back(clientSeat_);
    // A dead client gets no flag, but its side still decides who counts as an opponent.
    const int clientSide = client ? client->side : players.ClientSide();
    for (const PeerPlayers::Player& p : players.All()) {
      if (p.simulated && p.alive && p.side != clientSide) {
        flagged_.push_back(p.seat);
        break;
      }
    }
    for (uint8_t seat : flagged_) {
      out.push_back(Flag(seat, true));
      ++counts_.raised;
      if (seat == clientSeat_) ++counts_.onClient;
    }
    phase_ = Phase::Up;
    dueAt_ = now + kUpSeconds;
  } else if (phase_ == Phase::Up) {
    // Goes by the stored list without checking who is alive, so a player that died while flagged
    // still gets its matching false.
    for (uint8_t seat : flagged_) {
      out.push_back(Flag(seat, false));
      ++counts_.lowered;
    }
    flagged_.clear();
    phase_ = Phase::Done;
  }
  return out;
}

}  // namespace kestrel::peers
