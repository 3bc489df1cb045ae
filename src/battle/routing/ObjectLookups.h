#pragma once
// The lookups the object commands share: the running session, whether an id's
// owner is the local player, the item controllers of an owner's agent and the
// error of an object the server named that this client does not have. Only
// the routing sources include it.

#include <cstdint>

#include "battle/context/BattleObjects.h"
#include "battle/context/SceneObjectInterfaces.h"
#include "battle/routing/ThrownObjectCommands.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/OwnObjects.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"

namespace kestrel::battle::routing::lookup {

inline BattleSession* Session() { return ActiveBattle::GetSession(); }

/// Also while the local character is down: its thrown objects are still this client's.
inline bool IsLocalOwner(ecs::PackedId id) { return OwnObjects::Owns(Session(), id.value); }

inline IBattleAgent* LocalAgent() { return BattleSession::GetLocalAgent(); }
inline IBattleAgent* OwnerAgent(ecs::PackedId id) {
  BattleSession* session = Session();
  return session ? session->GetAgentById(ObjectIds::OwnerOf(id)) : nullptr;
}
inline IBattleCharacter* OwnerCharacter(ecs::PackedId id) {
  BattleSession* session = Session();
  return session ? session->FindCharacter(ObjectIds::OwnerOf(id)) : nullptr;
}

/// The agent's controller of the item when it is a T: the local agent's own controllers first.
template <class T>
T* Controller(IBattleAgent* agent, uint16_t item) {
  if (!agent) return nullptr;
  if (auto* local = dynamic_cast<character::LocalCharacterAgent*>(agent)) {
    if (T* own = dynamic_cast<T*>(local->FindController(item))) return own;
  }
  return dynamic_cast<T*>(agent->GetItemController(item));
}
template <class T>
T* LocalController(ecs::PackedId id) {
  return Controller<T>(LocalAgent(), ObjectIds::ItemOf(id));
}
template <class T>
T* OwnerController(ecs::PackedId id) {
  return Controller<T>(OwnerAgent(id), ObjectIds::ItemOf(id));
}
/// The owner character's item of the id (its low 16 bits) when it is a T.
template <class T>
T* OwnerItem(ecs::PackedId id) {
  IBattleCharacter* character = OwnerCharacter(id);
  return character ? dynamic_cast<T*>(character->GetItemCounter(ObjectIds::ItemOf(id))) : nullptr;
}

/// The object whose pose and active flag the server drives: the object's model, else the object.
template <class T>
T* StateTarget(IWorldObject* object) {
  if (!object) return nullptr;
  if (T* model = dynamic_cast<T*>(object->GetModel())) return model;
  return dynamic_cast<T*>(object);
}

/// The error of an object the server named that this client does not have: the id and its four parts.
void LogMissing(const char* what, ecs::PackedId id);

}  // namespace kestrel::battle::routing::lookup
