#include "peers/PeerKnockDown.h"

#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::peers {

std::shared_ptr<net::IBattleMessage> PeerKnockDown::StateOf(const PeerPlayers::Player& client, uint8_t code) {
  std::shared_ptr<net::BattleMessage1130> state = PeerPlayers::StateOf(client);
  state->Data.Field2.Field22 = code;
  return state;
}

PeerPlayers::Messages PeerKnockDown::Step(double now, double roundEndsAt, double idleSince,
                                          const PeerPlayers& players) {
  const PeerPlayers::Player* client = nullptr;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated) client = &p;
  }
  if (!client || phase_ == Phase::Done) return {};
  if (phase_ == Phase::Waiting) {
    if (idleSince < 0 || now < idleSince + kAfterLastAct || !client->alive) return {};
    if (now > roundEndsAt - kNeedsLeftToGoDown) {
      ++counts_.noTime;
      phase_ = Phase::Done;
      return {};
    }
    ++counts_.downs;
    if (now > roundEndsAt - kNeedsLeft) {
      ++counts_.leftDown;
      phase_ = Phase::Done;
    } else {
      upAt_ = now + kDownSeconds;
      phase_ = Phase::Down;
    }
    return {StateOf(*client, kKnockedDown)};
  }
  if (now < upAt_) return {};
  phase_ = Phase::Done;
  // Killed meanwhile, it stays down.
  if (!client->alive) return {};
  ++counts_.ups;
  return {StateOf(*client, kCrouching)};
}

}  // namespace kestrel::peers
