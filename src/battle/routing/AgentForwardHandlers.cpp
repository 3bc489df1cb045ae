/*
 * Files five routes with the battle client, each passing a message's values on as soon as it
 * arrives. Four share a helper that finds the local agent and calls one method on it; the fifth
 * hands its values to the session instead. The messages are only read, so they stay with the
 * caller.
 */
#include "battle/routing/AgentForwardHandlers.h"

#include <memory>

#include "battle/BattleClient.h"
#include "battle/session/BattleSession.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "ecs/PackedId.h"
#include "net/battle/messages/messages_events.gen.h"

namespace kestrel::battle::routing {

namespace {

/// Routes the message to the local agent when it is the local character's agent.
template <class M, class F>
void ToLocalAgent(BattleClient& client, F apply) {
  client.AddRoute(M::MessageId, [apply](std::unique_ptr<net::IBattleMessage>& message) {
    auto* typed = dynamic_cast<M*>(message.get());
    // Looked up for each message rather than captured, because Install may run before there is an
    // agent and the agent can change later. The cast gives null for no agent and for one of
    // another class, and the message is then dropped.
    auto* agent = dynamic_cast<character::LocalCharacterAgent*>(BattleSession::GetLocalAgent());
    if (typed && agent) apply(*agent, typed->Data);
  });
}

}  // namespace

void AgentForwardHandlers::Install(BattleClient& client) {
  ToLocalAgent<net::BattleMessage1141>(client, [](character::LocalCharacterAgent& agent, const auto& d) {
    agent.ForwardInputPhase(d.SlotId.value, d.Phase.value);
  });
  // The mode item's stage goes through the session's event for the local agent.
  client.AddRoute(net::BattleMessage1142::MessageId, [](std::unique_ptr<net::IBattleMessage>& message) {
    if (auto* typed = dynamic_cast<net::BattleMessage1142*>(message.get())) {
      // No agent is looked up here. The order of the arguments matters: spawn slot, stage, then
      // slot id.
      BattleSession::SetLocalAgentTarget(typed->Data.SpawnSlot.value, typed->Data.Stage.value, typed->Data.SlotId.value);
    }
  });
  ToLocalAgent<net::BattleMessage1143>(
      client, [](character::LocalCharacterAgent& agent, const auto& d) { agent.RaiseItemNotice(d.Value.value); });
  ToLocalAgent<net::BattleMessage1144>(
      client, [](character::LocalCharacterAgent& agent, const auto& d) { agent.ForwardToMoveState(d.Value.value); });
  ToLocalAgent<net::BattleMessage1145>(client, [](character::LocalCharacterAgent& agent, const auto& d) {
    agent.SendObjectPosition(ecs::PackedId(d.ObjectId.value));
  });
}

}  // namespace kestrel::battle::routing
