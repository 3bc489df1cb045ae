/*
 * Takes value requests off entities and sends those that belong to the local player. Process reads
 * both components, waits until there is a session and a local character, sends when the ids match,
 * and removes the request whether or not it was this client's.
 */
#include "battle/systems/OwnerValueRequests.h"

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "ecs/SystemTypes.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::battle {

const ecs::ComponentBitSet& OwnerValueRequestSystem::GetTriggerMask() {
  static const ecs::ComponentBitSet& mask = ecs::ComponentTypeRegistry::GetMask<OwnerValueRequest, RequestingPlayer>();
  return mask;
}

const ecs::ComponentBitSet& OwnerValueRequestSystem::GetFilterMask() { return GetTriggerMask(); }

void OwnerValueRequestSystem::Process(ecs::EntityId entity) {
  ecs::EntityWorld& world = *World();
  const int32_t value = world.GetComponentValue<OwnerValueRequest>(entity).value;
  const uint8_t player = world.GetComponentValue<RequestingPlayer>(entity).playerId;
  if (!ActiveBattle::GetSession()) return;
  IBattleAgent* agent = BattleSession::GetLocalAgent();
  IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
  // An agent that has no character yet also leaves the request on the entity, to be handled later.
  if (!character) return;
  if (player == character->GetCharacterId()) {
    if (auto* sender = dynamic_cast<RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
      sender->SendMessage111(static_cast<uint32_t>(value));
  }
  // RequestingPlayer stays on the entity; losing the request alone is enough to stop it matching
  // the mask.
  world.RemoveComponentValue<OwnerValueRequest>(entity);
}

void RegisterOwnerValueRequests() {
  // Once the system types are fixed, a call registers nothing.
  if (!ecs::EntitySystemTypes::Fixed()) ecs::EntitySystemTypes::Register<OwnerValueRequestSystem>();
}

}  // namespace kestrel::battle
