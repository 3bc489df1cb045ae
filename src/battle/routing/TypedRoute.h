#pragma once
// A route of the battle client that hands the message to a handler of its own type.
#include <memory>

#include "battle/BattleClient.h"

namespace kestrel::battle::routing {

template <class M>
void Route(BattleClient& client, void (*handler)(BattleClient&, const M&)) {
  client.AddRoute(M::MessageId, [&client, handler](std::unique_ptr<net::IBattleMessage>& message) {
    if (auto* typed = dynamic_cast<M*>(message.get())) handler(client, *typed);
  });
}

template <class M>
void Route(BattleClient& client, void (*handler)(const M&)) {
  client.AddRoute(M::MessageId, [handler](std::unique_ptr<net::IBattleMessage>& message) {
    if (auto* typed = dynamic_cast<M*>(message.get())) handler(*typed);
  });
}

}  // namespace kestrel::battle::routing
