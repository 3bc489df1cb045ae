/*
 * Four server lists are turned into calls on the level's objects through the interfaces those
 * objects implement. The local Route finds the battle context anew for each message and drops the
 * message when there is none, so the handlers can rely on having one. Two of the handlers first
 * touch all objects of their interface and then the listed ones; the other two change listed
 * objects only.
 */
#include "battle/routing/ObjectStateLists.h"

#include <memory>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/context/ObjectStateInterfaces.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "battle/requests/NetConvert.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/Log.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::battle::routing {

namespace {

BattleContext* ContextOf(BattleClient& client) {
  BattleSession* session = client.GetSession() ? client.GetSession() : ActiveBattle::GetSession();
  return session ? session->GetContext() : nullptr;
}

// Unwraps the message's number list into plain values in the same order; an empty list gives an
// empty vector.
template <class T>
std::vector<uint32_t> Values(const T& list) {
  std::vector<uint32_t> values;
  values.reserve(list.Items().size());
  for (const auto& v : list.Items()) values.push_back(v.value);
  return values;
}

// The lambda holds the client by reference, so the client must outlive the route. The message
// stays owned by the caller's pointer: a handler may read it during the call but must not keep its
// address.
template <class M>
void Route(BattleClient& client, void (*handler)(BattleContext&, const M&)) {
  client.AddRoute(M::MessageId, [&client, handler](std::unique_ptr<net::IBattleMessage>& message) {
    auto* typed = dynamic_cast<M*>(message.get());
    BattleContext* context = ContextOf(client);
    if (typed && context) handler(*context, *typed);
  });
}

// How much is reset depends on where the data stops. An entry with no parts resets the whole
// object; with parts 3 (no values) and 5 (values 1, 2), key 3 is reset, key 5 gets 1 and 2, and no
// call is made for other keys.
void OnKeyedStates(BattleContext& context, const net::BattleMessage1103& message) {
  for (const auto& entry : message.Data.Field1.Items()) {
    auto* object = context.GetSceneProp<IKeyedStateObject>(static_cast<int32_t>(entry.Field1.value));
    if (!object) continue;
    if (entry.Field2.Items().empty()) {
      object->ResetState();
      continue;
    }
    for (const auto& part : entry.Field2.Items()) {
      // A part without values goes back to its start alone.
      if (part.Field2.Items().empty()) {
        object->ResetKeyState(part.Field1.value);
      } else {
        object->ApplyKeyState(part.Field1.value, Values(part.Field2));
      }
    }
  }
}

void OnWorldStates(BattleContext& context, const net::BattleMessage1105& message) {
  // The list is the whole picture: an object it does not name ends with state 0.
  for (IWorldStateObject* object : context.GetAll<IWorldStateObject>()) object->SetWorldState(0);
  // This loop must follow the sweep above, which would otherwise set the listed objects back to 0
  // as well.
  for (const auto& entry : message.Data.Field1.Items()) {
    auto* object = context.GetSceneProp<IWorldStateObject>(static_cast<int32_t>(entry.Field1.value));
    if (!object) continue;
    // The state is cut to its low 8 bits, so 258 would be set as 2.
    object->SetWorldState(static_cast<uint8_t>(static_cast<int32_t>(entry.Field2)));
    if (!entry.Field3.Items().empty()) object->ApplyWorldValues(Values(entry.Field3));
  }
}

void OnStagedStates(BattleContext& context, const net::BattleMessage1107& message) {
  for (IStagedStateObject* object : context.GetAll<IStagedStateObject>()) object->OnStateListBegin();
  for (const auto& entry : message.Data.Field1.Items()) {
    auto* object = context.GetSceneProp<IStagedStateObject>(static_cast<int32_t>(entry.Field1.value));
    if (!object) {
      Log::ErrorFormat("staged state list: no object {0}", entry.Field1.value);
      continue;
    }
    // The order matters: stage, clear, then the parts, since a clear after them would come on top
    // of the values just applied. An id listed twice is cleared again before its second set of
    // parts.
    object->SetStateStage(ObjectStateLists::kListedStage);
    object->ClearState();
    for (const auto& part : entry.Field2.Items()) object->ApplyStagedValues(part.Field1.value, Values(part.Field2));
  }
}

void OnPoses(BattleContext& context, const net::BattleMessage1115& message) {
  for (const auto& entry : message.Data.Field1.Items()) {
    // Poses are looked up by packed id among the world objects, not as scene props by a 32-bit id
    // like the other three lists.
    auto* object = dynamic_cast<IPhysicsObjectSync*>(context.FindWorldObject(ecs::PackedId(entry.Field1.value)));
    if (!object) continue;
    object->ApplyMotion(NetConvert::ToVector3(entry.Field2.Position), NetConvert::ToQuaternion(entry.Field2.Rotation),
                        engine::Vector3());
  }
}

}  // namespace

void ObjectStateLists::Install(BattleClient& client) {
  Route<net::BattleMessage1103>(client, &OnKeyedStates);
  Route<net::BattleMessage1105>(client, &OnWorldStates);
  Route<net::BattleMessage1107>(client, &OnStagedStates);
  Route<net::BattleMessage1115>(client, &OnPoses);
}

}  // namespace kestrel::battle::routing
