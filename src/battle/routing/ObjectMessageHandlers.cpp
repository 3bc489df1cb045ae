/*
 * Server messages act on battle objects here as they arrive. Install ties five message types to
 * their handlers, which turn the packed ids they receive into live objects through the registry,
 * the owner lookup, the main game or the battle context, then pass on converted poses and values.
 * In the list handlers an entry that cannot be used is skipped and the rest still runs. Nothing is
 * kept between messages.
 */
#include "battle/routing/ObjectMessageHandlers.h"
#include "battle/routing/TypedRoute.h"

#include <memory>
#include <optional>

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/commands/CommandRecords.h"
#include "battle/commands/OneOffCommands.h"
#include "battle/context/PackedIdRegistry.h"
#include "battle/context/SceneObjectControl.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "battle/requests/NetConvert.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/routing/DirectHandlers.h"
#include "battle/routing/MessageRoutes.h"
#include "battle/routing/ObjectLookups.h"
#include "battle/routing/SceneObjectCommands.h"
#include "world/GameMain.h"
#include "world/scene_objects/ObjectFactory.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::battle::routing {

namespace {

// The client's own session comes first; the one of ActiveBattle stands in while the client has
// none. The result can still be null, so callers test it before use.
BattleSession* SessionOf(BattleClient& client) {
  return client.GetSession() ? client.GetSession() : ActiveBattle::GetSession();
}

}  // namespace

void ObjectMessageHandlers::Install(BattleClient& client) {
  Route<net::BattleMessage345>(client, &OnObjectPlacement);
  Route<net::BattleMessage611>(client, &OnSecondEntityEvent);
  Route<net::BattleMessage1117>(client, &OnPlacedObjects);
  Route<net::BattleMessage1121>(client, &OnCarriedObjects);
  Route<net::BattleMessage1125>(client, &OnObjectValues);
}

void ObjectMessageHandlers::OnObjectPlacement(const net::BattleMessage345& message) {
  const auto& d = message.Data;
  const ecs::PackedId id(d.Field1.value);
  // The local player's own objects move by its own reports.
  if (lookup::IsLocalOwner(id)) return;
  // The cast gives null both for a null from the registry and for an object without this
  // interface, so one test covers both.
  auto* sync = dynamic_cast<IPhysicsObjectSync*>(PackedIdRegistry::Find(id));
  if (!sync) return;
  // The message holds the Euler angles first and the position second, the reverse of what
  // ApplyMotion takes. Both go through ToVector3, so swapping them would still compile.
  sync->ApplyMotion(NetConvert::ToVector3(d.Field2.Field2),
                    engine::Quaternion::Euler(NetConvert::ToVector3(d.Field2.Field1)), engine::Vector3());
}

void ObjectMessageHandlers::OnSecondEntityEvent(BattleClient& client, const net::BattleMessage611& message) {
  BattleSession* session = SessionOf(client);
  if (!session) return;
  // The second listener event, as a local command: it runs at once before the battle is live and a
  // replay drops it (the event 666 carries goes the other way, as a remote one).
  const ecs::IdIndexPair key(ecs::PackedId(message.Data.Field1.value), 0);
  session->Submit(EntityListenerCommandB::Get()->Init(key), false);
}

void ObjectMessageHandlers::OnPlacedObjects(BattleClient& client, const net::BattleMessage1117& message) {
  BattleSession* session = SessionOf(client);
  if (!session) return;
  world::GameMain& main = world::GameMain::GetInstance();
  for (const net::NetIdPose& entry : message.Data.Field1) {
    const ecs::PackedId id(entry.Field1.value);
    // A list may repeat what this client placed already: one object per id.
    if (main.FindObject(id)) continue;
    const engine::Vector3 position = NetConvert::ToVector3(entry.Field2.Position);
    const engine::Quaternion rotation = NetConvert::ToQuaternion(entry.Field2.Rotation);
    // The kind is what remains of the id above bit 53: 0x0700000000000000 shifted right by 54
    // gives 28, and 0x0980000000000000 gives 38.
    const uint32_t kind = static_cast<uint32_t>(id.value >> 54);
    if (kind == 28 || kind == 38) {
      DirectHandlers::SpawnPhysicsObject(
          id, kind == 28 ? MessageRoutes::kSpawnValueKind28 : MessageRoutes::kSpawnValueKind38, position, rotation);
      continue;
    }
    // Objects of the other kinds are added to the main game here, once the factory has returned
    // one; a null adds nothing and the loop goes on.
    if (IWorldObject* object = world::ObjectFactory::CreateForOwner(session, id, position, rotation)) main.AddObject(object);
  }
}

void ObjectMessageHandlers::OnCarriedObjects(BattleClient& client, const net::BattleMessage1121& message) {
  // The session is only a gate here. The owner's character is looked up through ActiveBattle's
  // session, so with a session on the client alone each entry finds no carrier and is skipped.
  if (!SessionOf(client)) return;
  for (const net::BattleData31& entry : message.Data.Field1) {
    const ecs::PackedId id(entry.ObjectId.value);
    auto* carrier = dynamic_cast<ICarrier*>(lookup::OwnerCharacter(id));
    if (!carrier) continue;
    // The second id is the object's link; 0 links nothing.
    std::optional<ecs::IdIndexPair> link;
    if (entry.Field3.value != 0) link = ecs::IdIndexPair(ecs::PackedId(entry.Field3.value), 0);
    carrier->AttachCarried(id, 0, link, NetConvert::ToVector3(entry.Pose.Position),
                           NetConvert::ToQuaternion(entry.Pose.Rotation).eulerAngles());
  }
}

void ObjectMessageHandlers::OnObjectValues(BattleClient& client, const net::BattleMessage1125& message) {
  BattleSession* session = SessionOf(client);
  // A session can be there without a context; either one missing drops the whole list.
  BattleContext* context = session ? session->GetContext() : nullptr;
  if (!context) return;
  for (const net::BattleData28& record : message.Data.Field1) {
    IBattleObject* target = context->FindBuffOwner(ecs::PackedId(record.ObjectId.value));
    if (!target) continue;
    CommandCenter::UpdateBuff(target, BuffData::FromMessage(record), record.Field2.value);
  }
}

}  // namespace kestrel::battle::routing
