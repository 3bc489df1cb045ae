/*
 * Carries out server messages on arrival, against the live battle and the game world. Install ties
 * message types to handlers; a handler typically finds the session, then its target by id, and
 * changes it, while a missing target is either ignored or logged. Ammunition and item counts go
 * through CommandCenter instead of being written to the weapon directly. What lies outside the
 * battle code (panel, team message view, scene helper, character state appliers) is reached
 * through callbacks kept in function statics, which must be set before their messages come, or
 * those messages have no effect there.
 */
#include "battle/routing/DirectHandlers.h"
#include "battle/routing/TypedRoute.h"


#include <cmath>
#include <memory>
#include <utility>

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/BattleReactions.h"
#include "engine/Camera.h"
#include "battle/context/ChargeNotices.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/SceneObjectControl.h"
#include "battle/context/ZoneObjects.h"
#include "battle/requests/NetConvert.h"
#include "battle/routing/ObjectStateLists.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/AgentInterfaces.h"
#include "character/core/Character.h"
#include "character/core/RemoteStationModule.h"
#include "character/core/WeaponItem.h"
#include "config/tables/SetupRules.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "core/NumericCast.h"
#include "core/PackedIdUtil.h"
#include "engine/DateTime.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Text.h"
#include "net/battle/messages/BattleCullDistances.h"
#include "net/battle/messages/messages_devices.gen.h"
#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "render/scene/SceneLights.h"
#include "session/BattleLinkTiming.h"
#include "session/ValueHolders.h"
#include "battle/ports/Texts.h"
#include "world/GameMain.h"
#include "world/game/PositionMarkers.h"
#include "world/game/SceneValueService.h"
#include "world/level/BreakableSceneObject.h"
#include "world/level/PieceWall.h"
#include "world/objects/DestructibleProp.h"
#include "world/scene_objects/ObjectFactory.h"
#include "world/scene_objects/SpawnedPhysicsObject.h"
#include "world/walls/DestructibleWall.h"

namespace kestrel::battle::routing {

namespace {

// The callback lives in a function static, so it is built on first use and a setter may run before
// this file's other statics are ready. It starts empty, which is why OnPanelMessage tests it
// before calling.
DirectHandlers::MessageForward& PanelForward() {
  static DirectHandlers::MessageForward forward;
  return forward;
}

DirectHandlers::MessageForward& SceneHelperForward() {
  static DirectHandlers::MessageForward forward;
  return forward;
}

// Shared by the setter, the getter and OnTeamMessage; it is a reference to one object, so setting
// a new view takes effect with the next message.
DirectHandlers::TeamMessageView& TeamView() {
  static DirectHandlers::TeamMessageView view;
  return view;
}

/// The client's battle, else the main game's.
BattleSession* SessionOf(BattleClient& client) {
  // The result can still be null when neither side has a session, so callers test it before use.
  return client.GetSession() ? client.GetSession() : ActiveBattle::GetSession();
}

// A null context is accepted and gives null, which lets callers pass on what they have and test
// once.
world::DestructibleWall* WallOf(BattleContext* context, uint32_t id) {
  return context ? context->GetSceneProp<world::DestructibleWall>(static_cast<int32_t>(id)) : nullptr;
}

// Used for log lines only: it spells out the packed id's four parts so that a bad id can be read
// in the log.
std::string PartsOf(ecs::PackedId id) {
  uint16_t kind = 0, a = 0, b = 0;
  uint32_t owner = 0;
  PackedIdUtil::Split(id.value, kind, owner, a, b);
  return engine::Format("kind {0}, owner {1}, a {2}, b {3}", {kind, owner, a, b});
}

// The one way ammunition changes here. The order is loaded, spare, flag; the messages number these
// fields differently from one another, so check the order at each call.
void SubmitAmmo(character::WeaponItem& weapon, int32_t loaded, int32_t spare, bool flag) {
  CommandCenter::SetAmmoCounts(&weapon, AmmoRecord{loaded, spare, flag});
}

}  // namespace

// The view is replaced, not added to: a second call drops the first, and an empty view turns the
// team lines off.
void DirectHandlers::SetTeamMessageView(TeamMessageView view) { TeamView() = std::move(view); }
const DirectHandlers::TeamMessageView& DirectHandlers::GetTeamMessageView() { return TeamView(); }

void DirectHandlers::SetPanelForward(MessageForward forward) { PanelForward() = std::move(forward); }
void DirectHandlers::SetSceneHelperForward(MessageForward forward) { SceneHelperForward() = std::move(forward); }

// Routes are filed by message type, and the handler's parameter must be that same type. A new
// handler has no effect until it is listed here.
void DirectHandlers::Install(BattleClient& client) {
  Route<net::BattleMessage1111>(client, &OnPropBreaks);
  Route<net::BattleMessage1109>(client, &OnObjectTriggers);
  Route<net::BattleMessage413>(client, &OnAmmoUpdate);
  Route<net::BattleMessage414>(client, &OnCharacterAmmo);
  Route<net::BattleMessage494>(client, &OnMarker);
  Route<net::BattleMessage379>(client, &OnSlotOwners);
  Route<net::BattleMessage1012>(client, &OnPlayerValue);
  Route<net::BattleMessage84>(client, &OnLatencyReply);
  Route<net::BattleMessage492>(client, &OnPlayerState);
  Route<net::BattleMessage671>(client, &OnTeamMessage);
  Route<net::BattleMessage1128>(client, &OnObjectTimer);
  Route<net::BattleMessage1119>(client, &OnObjectSpawns);
  Route<net::BattleMessage1101>(client, &OnObjectStates);
  Route<net::BattleMessage1129>(client, &OnObjectRemovals);
  Route<net::BattleMessage2047>(client, &OnLightSwitch);
  Route<net::BattleMessage2048>(client, &OnLightColour);
  Route<net::BattleMessage85>(client, &OnLocalSlot);
  Route<net::BattleMessage612>(client, &OnDiagnostic);
  Route<net::BattleMessage106>(client, &OnSceneValue);
  Route<net::BattleMessage123>(client, [](BattleClient&, const net::BattleMessage123& m) { OnLocalPlayerKilled(m); });
  Route<net::BattleMessage1000040>(client, &OnCullDistances);
  Route<net::BattleMessage1130>(client, &OnCharacterState);
  Route<net::BattleMessage1113>(client, &OnCharacterStates);
  Route<net::BattleMessage1138>(client, &OnChargeNotice);
  Route<net::BattleMessage1126>(client, &OnPanelMessage);
  Route<net::BattleMessage1123>(client, &OnContextMessage);
  Route<net::BattleMessage1127>(client, [](BattleClient&, const net::BattleMessage1127& m) { OnSceneHelperMessage(m); });
  // The object state lists file their own routes, so one call of Install covers them too.
  ObjectStateLists::Install(client);
}

// ---- helpers ----

void DirectHandlers::CountPieces(BattleContext* context, uint32_t objectId, const std::vector<int32_t>& pieces) {
  // Calls RepairBlock for each listed piece. A wall that is missing or inactive is passed over
  // without a log line, unlike in HitPieces.
  world::DestructibleWall* wall = WallOf(context, objectId);
  if (!wall || !wall->isActiveAndEnabled()) return;
  for (int32_t piece : pieces) wall->RepairBlock(piece);
}

void DirectHandlers::HitPieces(BattleContext* context, uint32_t objectId, engine::Vector3 hitPoint,
                               const std::vector<int32_t>& pieces, int32_t index) {
  // Hits one block only: the one whose bounds lie closest to the hit point among index and the
  // listed pieces.
  world::DestructibleWall* wall = WallOf(context, objectId);
  if (!wall) {
    Log::ErrorFormat("piece hit: no destructible object {0}", objectId);
    return;
  }
  const auto& blocks = wall->GetColliders();
  auto inRange = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < blocks.size(); };
  // The index is the starting candidate and must be valid, because its bounds are read next. A bad
  // one ends the call, while bad entries in the list are merely skipped.
  if (!inRange(index)) {
    Log::ErrorFormat("piece hit: piece {0} is outside the pieces of destructible object {1}", index, objectId);
    return;
  }
  int32_t nearest = index;
  // Squared distances are enough, as they are only compared with each other.
  float best = blocks[static_cast<size_t>(index)]->bounds().SqrDistance(hitPoint);
  for (int32_t piece : pieces) {
    if (!inRange(piece)) continue;
    const float d = blocks[static_cast<size_t>(piece)]->bounds().SqrDistance(hitPoint);
    // Strictly closer, so a tie keeps the earlier candidate: index 4 at 0.25 with pieces 7 and 9
    // both at 0.09 gives 7.
    if (d < best) {
      best = d;
      nearest = piece;
    }
  }
  wall->HitBlock(nearest, hitPoint);
}

// Works on one row of the wall at a time; broken chooses between breaking the listed columns and
// restoring them, so the same call can undo itself with the flag turned round.
void DirectHandlers::SetWallPieces(BattleContext* context, uint32_t wallId, int32_t rowIndex,
                                   const std::vector<int32_t>& columns, bool broken) {
  world::PieceWall* wall = context ? context->GetSceneProp<world::PieceWall>(static_cast<int32_t>(wallId)) : nullptr;
  if (!wall) {
    Log::ErrorFormat("piece hit: no piece wall {0}", wallId);
    return;
  }
  const std::vector<int> positions(columns.begin(), columns.end());
  if (broken) {
    wall->BreakPieces(rowIndex, positions);
  } else {
    wall->RestorePieces(rowIndex, positions);
  }
}

// Hands an item result to whoever owns the object, as read from the packed id. The kind is split
// out but not tested, so the caller must pass an id of the right kind.
void DirectHandlers::ReleaseKind15Object(BattleSession* session, ecs::PackedId id, uint32_t code) {
  if (!session) return;
  uint16_t kind = 0, a = 0, b = 0;
  uint32_t owner = 0;
  PackedIdUtil::Split(id.value, kind, owner, a, b);
  // The agents take these two parts as single bytes; an a of 0x0203 is passed on as 3.
  const auto lowA = static_cast<uint8_t>(a & 0xFF);
  const auto lowB = static_cast<uint8_t>(b & 0xFF);
  // The local player's object ends here even without a local agent, so it never falls through to
  // the remote lookup.
  if (owner == session->GetLocalPlayerId()) {
    BattleContext* context = session->GetContext();
    if (IBattleAgent* local = context ? context->GetLocalAgent() : nullptr) {
      local->ApplyItemResult(lowA, static_cast<int32_t>(code), lowB);
    }
    return;
  }
  // The agent is looked up by the low byte of the owner. One that is not a remote character fails
  // the cast and is left alone.
  if (auto* remote = dynamic_cast<character::IRemoteCharacter*>(session->GetAgentById(owner & 0xFF))) {
    remote->ApplyItemResult(lowA, static_cast<int32_t>(code), lowB);
  }
}

IWorldObject* DirectHandlers::SpawnPhysicsObject(ecs::PackedId id, uint32_t rowId, engine::Vector3 position,
                                                 engine::Quaternion rotation) {
  // Made from the physics-object row alone, whatever the id's kind.
  IWorldObject* object = world::SpawnedPhysicsObject::Spawn(id, rowId, position, rotation);
  // Nothing was made, so nothing may be added or filed; the caller has to expect null.
  if (!object) return nullptr;
  world::GameMain& main = world::GameMain::GetInstance();
  main.AddObject(object);
  // Filed under (id, 0), so the server's removal and entity events for the id find its entity.
  auto* spawned = static_cast<world::SpawnedPhysicsObject*>(object);
  BattleContext* context = main.GetBattleContext();
  if (engine::Ref<ecs::EntityBehaviour> behaviour = spawned->GetEntityBehaviour(); context && behaviour) {
    context->AddPartEntity(ecs::IdIndexPair(id, 0), behaviour);
  }
  // The object is returned even when there was no context or entity behaviour to file it with. In
  // that case it is in the game, but a removal message for its id has no filed entity to find.
  return object;
}

namespace {
IHitStateObject* HitStateObject(BattleSession* session, uint32_t objectId) {
  BattleContext* context = session ? session->GetContext() : nullptr;
  if (!context) return nullptr;
  const auto id = static_cast<int32_t>(objectId);
  // The scene props are asked first; the wider search below is the fallback for objects no longer
  // listed there.
  if (auto* object = context->GetSceneProp<IHitStateObject>(id)) return object;
  // A broken object is hidden and so off the scene props; its undo must still reach it.
  return world::BreakableSceneObject::Find(id);
}
}  // namespace

// Returns nothing: it applies the hit state to the object, and GetObjectStateB is its counterpart
// that takes the state back. An id without an object is ignored in both.
void DirectHandlers::GetObjectStateA(BattleSession* session, uint32_t objectId) {
  if (IHitStateObject* object = HitStateObject(session, objectId)) object->ApplyHitState();
}

void DirectHandlers::GetObjectStateB(BattleSession* session, uint32_t objectId) {
  if (IHitStateObject* object = HitStateObject(session, objectId)) object->RevertHitState();
}

// ---- handlers ----

void DirectHandlers::OnPropBreaks(BattleClient& client, const net::BattleMessage1111& message) {
  BattleSession* session = SessionOf(client);
  BattleContext* context = session ? session->GetContext() : nullptr;
  if (!context) return;
  // Unknown, inactive and already destroyed props are passed over one by one, so a stale id does
  // not stop the rest of the list.
  for (const auto& id : message.Data.Field1.Items()) {
    auto* prop = context->GetSceneProp<world::DestructibleProp>(static_cast<int32_t>(id.value));
    // Named twice, the prop breaks once.
    if (prop && prop->isActiveAndEnabled() && !prop->IsDestroyed()) prop->Break();
  }
}

void DirectHandlers::OnObjectTriggers(BattleClient& client, const net::BattleMessage1109& message) {
  BattleSession* session = SessionOf(client);
  BattleContext* context = session ? session->GetContext() : nullptr;
  if (!context) return;
  for (const auto& id : message.Data.Field1.Items()) {
    // There is no test for active or already triggered here, so an id named twice is triggered
    // twice.
    if (auto* object = context->GetSceneProp<ITriggerObject>(static_cast<int32_t>(id.value))) object->Trigger();
  }
}

// Goes from the packed id to the operable object, then to its operation handler, which has to be a
// weapon. The two failures are logged apart, so the log shows which step broke.
void DirectHandlers::OnAmmoUpdate(BattleClient&, const net::BattleMessage413& message) {
  const ecs::PackedId id(message.Data.Field1.value);
  character::IOperableObject* object = character::RemoteObjectLinkModule::FindOperable(id);
  if (!object) {
    Log::ErrorFormat("ammunition update: no operable object {0} ({1})", id.value, PartsOf(id));
    return;
  }
  auto* weapon = dynamic_cast<character::WeaponItem*>(object->GetOperationHandler());
  if (!weapon) {
    Log::ErrorFormat("ammunition update: the operable object {0} ({1}) is not operated by a weapon", id.value,
                     PartsOf(id));
    return;
  }
  // Field3 is the loaded count and Field2 the spare one: Field2 = 90 and Field3 = 30 give 30
  // loaded, 90 spare. The message has no flag, so the weapon's present one is sent along to keep
  // it unchanged.
  SubmitAmmo(*weapon, static_cast<int32_t>(message.Data.Field3.value), static_cast<int32_t>(message.Data.Field2.value),
             weapon->GetAmmoFlag());
}

void DirectHandlers::OnCharacterAmmo(BattleClient& client, const net::BattleMessage414& message) {
  BattleSession* session = SessionOf(client);
  // The cast takes a null as well, so a missing session, an unknown player and a character of
  // another class all end at the same test.
  auto* character = dynamic_cast<character::Character*>(session ? session->FindCharacter(message.Data.Field1.value)
                                                                : nullptr);
  if (!character) return;
  auto* weapon = dynamic_cast<character::WeaponItem*>(character->GetItem(message.Data.Field2.value));
  if (!weapon) return;
  // Here the message does carry the flag, in Field3, ahead of the loaded and spare counts in
  // Field4 and Field5.
  SubmitAmmo(*weapon, message.Data.Field4.value, message.Data.Field5.value, message.Data.Field3.value);
}

void DirectHandlers::OnMarker(BattleClient& client, const net::BattleMessage494& message) {
  world::PositionMarkerRegistry* markers = world::GameMain::GetInstance().GetMarkerRegistry();
  BattleSession* session = SessionOf(client);
  if (!markers || !session) return;
  const engine::Vector3 p = NetConvert::ToVector3(message.Data.Field2);
  // The marker is stamped with the session's time on handling, not with a time from the message,
  // so a late message gives a later stamp.
  markers->AddOrUpdate(message.Data.Field1.value, p.x, p.y, p.z, session->GetNow());
}

void DirectHandlers::OnSlotOwners(const net::BattleMessage379& message) {
  world::SlotOwnerMap& owners = world::GameMain::GetInstance().GetSlotOwners();
  // The message names one owner for the whole list of slots.
  for (const auto& slot : message.Data.Field1.Items()) owners.SetOwner(slot.value, message.Data.Field2.value);
}

void DirectHandlers::OnPlayerValue(BattleClient& client, const net::BattleMessage1012& message) {
  BattleSession* session = SessionOf(client);
  // The local player's own value is not taken from this message. Without a session there is no
  // local id to compare with, and the value is stored whoever it is for.
  if (session && message.Data.Field1.value == session->GetLocalPlayerId()) return;
  session::IdValueTable::GetInstance().SetValue(message.Data.Field1.value, message.Data.Field2.value);
}

void DirectHandlers::OnLatencyReply(const net::BattleMessage84&) {
  session::BattleLinkTiming& timing = session::BattleLinkTiming::GetInstance();
  const engine::DateTime sent = timing.GetLastHeartbeatSent();
  const engine::DateTime now = engine::DateTime::UtcNow();
  // A reply before any heartbeat was sent measures nothing; neither does a clock that went back.
  if (sent.Ticks() == 0 || now.Ticks() <= sent.Ticks()) return;
  // Half the round trip counts as the latency: a reply 120 ms after the heartbeat gives 60. The
  // last heartbeat sent is taken as the one answered, and a huge span is held to the int range
  // instead of overflowing.
  timing.SetLatency(SaturatingInt<int>((now - sent).TotalMilliseconds() / 2));
}

void DirectHandlers::OnPlayerState(BattleClient& client, const net::BattleMessage492& message) {
  BattleSession* session = SessionOf(client);
  if (IBattleAgent* agent = session ? session->GetAgentById(message.Data.Field1.value) : nullptr) {
    agent->ApplyPlayerValue(message.Data.Field2.value);
  }
}

void DirectHandlers::OnTeamMessage(BattleClient& client, const net::BattleMessage671& message) {
  BattleSession* session = SessionOf(client);
  IBattleCharacter* sender = session ? session->FindCharacter(message.Data.Field1.value) : nullptr;
  IBattleCharacter* local = session ? session->FindCharacter(session->GetLocalPlayerId()) : nullptr;
  // Both characters must be known before their teams can be compared; if either is missing, the
  // line is not shown.
  if (!sender || !local || sender->GetTeamId() != local->GetTeamId()) return;
  const CharacterSpawnInfo* spawn = sender->GetSpawnInfo();
  // A sender without spawn data still gets a line, with an empty name in it.
  const std::string name = spawn ? spawn->GetDisplayName() : std::string();
  const std::string line =
      Texts::GetFormatted(config::TeamMessageLineTextId(static_cast<int32_t>(message.Data.Field2.value)), {name});
  if (TeamView()) TeamView()(line, sender->GetSpawnConfigId(), sender->GetCurrentEquipmentId());
}

void DirectHandlers::OnObjectTimer(const net::BattleMessage1128& message) {
  const ecs::PackedId id(message.Data.Field1.value);
  battle::IWorldObject* object = world::GameMain::GetInstance().FindObject(id);
  // A null object casts to null, so one branch covers both an unknown id and an object without a
  // timer; the log text tells them apart.
  auto* timed = dynamic_cast<ITimedObject*>(object);
  if (!timed) {
    Log::ErrorFormat("object timer: {0} object {1} ({2})", object ? "no timer on" : "no", id.value, PartsOf(id));
    return;
  }
  // Milliseconds become seconds: 2500 gives 2.5.
  timed->StartTimer(static_cast<float>(message.Data.Field2.value) / 1000.0f);
}

void DirectHandlers::OnObjectSpawns(BattleClient& client, const net::BattleMessage1119& message) {
  BattleSession* session = SessionOf(client);
  if (!session) return;
  world::GameMain& main = world::GameMain::GetInstance();
  for (const auto& entry : message.Data.Objects.Items()) {
    const ecs::PackedId id(entry.ObjectId.value);
    // An id that is already in the game is skipped, so a repeated spawn message does not make a
    // second object.
    if (main.FindObject(id)) continue;
    IWorldObject* object =
        world::ObjectFactory::CreateForOwner(session, id, NetConvert::ToVector3(entry.Pose.Position),
                                             NetConvert::ToQuaternion(entry.Pose.Rotation));
    // The factory may return null, and such an entry must not be added; the loop goes on with the
    // next one.
    if (object) main.AddObject(object);
  }
}

void DirectHandlers::OnObjectStates(BattleClient& client, const net::BattleMessage1101& message) {
  BattleSession* session = SessionOf(client);
  BattleContext* context = session ? session->GetContext() : nullptr;
  if (!context) return;
  // Raised before the entries are read, so it is set even when the list is empty or none of its
  // objects is found.
  session->SetObjectStatePending(true);
  for (const auto& entry : message.Data.Field1.Items()) {
    auto* object = context->GetSceneProp<IStateValueObject>(static_cast<int32_t>(entry.Field1.value));
    // The active test applies to objects that are engine behaviours. Others have no such state, so
    // a failed cast here does not rule an object out.
    auto* behaviour = dynamic_cast<engine::Behaviour*>(object);
    if (!object || (behaviour && !behaviour->isActiveAndEnabled())) continue;
    // An empty value list is itself a message: the object is called once with no value, where a
    // skipped loop would leave it uncalled.
    if (entry.Field2.Items().empty()) {
      object->ApplyStateValue(std::nullopt);
      continue;
    }
    // Values are applied in list order, so with 2 and 5 the object gets 5 last.
    for (const auto& value : entry.Field2.Items()) object->ApplyStateValue(value.value);
  }
}

void DirectHandlers::OnObjectRemovals(BattleClient& client, const net::BattleMessage1129& message) {
  BattleSession* session = SessionOf(client);
  BattleContext* context = session ? session->GetContext() : nullptr;
  if (!context) return;
  for (const auto& id : message.Data.Field1.Items()) {
    // Uses the same (id, 0) pair under which SpawnPhysicsObject files its entity; the two must
    // stay alike or spawned objects could not be removed by id.
    const ecs::EntityId entity = context->RemovePartEntity(ecs::IdIndexPair(ecs::PackedId(id.value), 0));
    // A default entity id stands for nothing filed. The loop continues, so one unknown id does not
    // hold up the others.
    if (entity == ecs::EntityId{}) {
      Log::ErrorFormat("object removal: no entity {0}", id.value);
      continue;
    }
    // The entity may have ended by itself while it was still filed; its components must not be
    // asked for then.
    if (!ecs::EntityWorldHost::IsAlive(entity)) continue;
    auto* transform = ecs::EntityWorldHost::TryGetComponent<engine::Transform>(entity);
    // The game object is switched off, not destroyed, and an entity without a transform has no
    // object to switch.
    if (engine::Ref<engine::GameObject> object = transform ? transform->gameObject() : nullptr) object->SetActive(false);
  }
}

void DirectHandlers::OnLightSwitch(const net::BattleMessage2047& message) {
  if (render::SceneLights* lights = render::SceneLights::GetInstance()) {
    lights->SetLightsOn(message.Data.On.value);
    Log::InfoFormat("scene lights: {0}", message.Data.On.value ? "on" : "off");
  }
}

void DirectHandlers::OnLightColour(const net::BattleMessage2048& message) {
  const auto& d = message.Data;
  // The four channels are tested before any is used, so a single NaN or infinity leaves the old
  // colour whole rather than partly changed.
  for (float channel : {d.Red.value, d.Green.value, d.Blue.value, d.Alpha.value}) {
    if (!std::isfinite(channel)) {
      Log::Error("light colour: a channel is not finite; the colour is kept");
      return;
    }
  }
  if (render::SceneLights* lights = render::SceneLights::GetInstance()) {
    lights->SetColour({d.Red.value, d.Green.value, d.Blue.value, d.Alpha.value});
  }
}

void DirectHandlers::OnLocalSlot(BattleClient& client, const net::BattleMessage85& message) {
  BattleSession* session = SessionOf(client);
  BattleContext* context = session ? session->GetContext() : nullptr;
  if (IBattleAgent* local = context ? context->GetLocalAgent() : nullptr) {
    // Field1 is the slot to switch to; the null second argument means nothing is passed to run
    // after the switch.
    local->SwitchToSlotEquipmentThen(message.Data.Field1.value, nullptr);
  }
}

// Changes nothing in the battle. The frame in the line is this client's own count at the time of
// handling, not one sent by the server.
void DirectHandlers::OnDiagnostic(const net::BattleMessage612& message) {
  const ecs::PackedId id(message.Data.Field1.value);
  Log::ErrorFormat("battle: the server reports a fault of object {0} ({1}) at frame {2}", id.value, PartsOf(id),
                   engine::Time::frameCount());
}

void DirectHandlers::OnLocalPlayerKilled(const net::BattleMessage123& message) {
  // Listeners get the message's address along with Field2. The handler does not own the message,
  // so a listener that needs it after the call has to copy what it wants.
  BattleReactions::RaiseLocalPlayerKilled({&message, message.Data.Field2.value});
}

void DirectHandlers::OnSceneValue(const net::BattleMessage106& message) {
  if (world::SceneValueService* service = world::SceneValueService::GetInstance()) {
    service->Receive(message.Data.Field1.value);
    Log::InfoFormat("scene value: {0}", message.Data.Field1.value);
  }
}

void DirectHandlers::OnCullDistances(const net::BattleMessage1000040& message) {
  BattleManager* manager = BattleManager::GetInstance();
  // Manager, camera object and camera component can each be missing, and each step passes the null
  // on. The distances are then dropped, not saved for a camera made later.
  engine::Ref<engine::GameObject> object = manager ? manager->GetBattleCamera() : nullptr;
  engine::Ref<engine::Camera> camera = object ? object->GetComponent<engine::Camera>() : nullptr;
  if (camera) camera->SetLayerCullDistances(net::BattleCullDistances(message));
}

void DirectHandlers::OnPanelMessage(BattleClient& client, const net::BattleMessage1126& message) {
  BattleSessionInfo* info = client.SessionInfo();
  // The player index comes from the client's session info, so this works without a battle session.
  // Messages for other players stop here and do not reach the panel.
  if (!info || message.Data.Field1.value != info->GetLocalPlayerIndex()) return;
  if (PanelForward()) PanelForward()(message);
}

void DirectHandlers::OnContextMessage(BattleClient& client, const net::BattleMessage1123& message) {
  BattleSession* session = SessionOf(client);
  // The context is given a pointer to the message, which this handler does not keep alive beyond
  // the call.
  if (BattleContext* context = session ? session->GetContext() : nullptr) context->RaiseRelayedMessageB(&message);
}

void DirectHandlers::OnSceneHelperMessage(const net::BattleMessage1127& message) {
  // Until a forward is set, the message is dropped without a log line.
  if (SceneHelperForward()) SceneHelperForward()(message);
}

// Applies the part of a snapshot that is the same for local and remote players: the ammunition of
// two items and the item counts. A null character is accepted, so callers pass their lookup result
// straight in.
void DirectHandlers::ApplyCharacterState(IBattleCharacter* character, const net::CharacterStateData& state) {
  if (!character) return;
  // Items can be fetched from the concrete character class only; the counters further down work
  // through the interface and are set for any character.
  if (auto* real = dynamic_cast<character::Character*>(character)) {
    auto ammo = [real](uint32_t item, const net::BattleData13& counts) {
      // Item 0 stands for no item, so its counts are ignored.
      if (item == 0) return;
      auto* weapon = dynamic_cast<character::WeaponItem*>(real->GetItem(static_cast<uint16_t>(item)));
      if (!weapon) return;
      // In this record the loaded and spare counts sit one level deeper, in Field3, while the flag
      // is in Field2 beside it.
      SubmitAmmo(*weapon, static_cast<int32_t>(counts.Field3.Field1.value),
                 static_cast<int32_t>(counts.Field3.Field2.value), counts.Field2.value);
    };
    ammo(state.Field10.value, state.Field14);
    ammo(state.Field12.value, state.Field15);
  }
  for (const auto& entry : state.Field34.Items()) {
    // Tests whether a count was sent, not its value: a missing count leaves the counter as it is,
    // while a sent 0 sets it to 0.
    if (!entry.Field2) continue;
    if (auto* counter = character->GetItemCounter(static_cast<uint16_t>(entry.Field1.value))) {
      CommandCenter::SetItemCount(counter, static_cast<int32_t>(entry.Field2->value));
    }
  }
}

namespace {
// Null until set. OnCharacterState logs an error for a snapshot that finds no applier, so both
// appliers should be installed before the first state message.
DirectHandlers::LocalStateApplier& LocalApplier() {
  static DirectHandlers::LocalStateApplier applier = nullptr;
  return applier;
}
DirectHandlers::LocalStateApplier& RemoteApplier() {
  static DirectHandlers::LocalStateApplier applier = nullptr;
  return applier;
}
}  // namespace

void DirectHandlers::SetRemoteStateApplier(LocalStateApplier applier) { RemoteApplier() = applier; }

void DirectHandlers::SetLocalStateApplier(LocalStateApplier applier) { LocalApplier() = applier; }

void DirectHandlers::OnCharacterState(BattleClient& client, const net::BattleMessage1130& message) {
  BattleSession* session = SessionOf(client);
  if (!session) return;
  const uint8_t player = message.Data.Field1.value;
  // The shared part goes first and does not depend on an applier, so ammunition and counts are
  // updated even when the rest of the snapshot is dropped below.
  ApplyCharacterState(session->FindCharacter(player), message.Data.Field2);
  // Id 0 belongs to no player, so there is no agent to look up.
  if (player == 0) return;
  // Other players are found by id and go to the remote applier; the local player falls through to
  // the local agent and its own applier. A snapshot never reaches both.
  if (player != session->GetLocalPlayerId()) {
    IBattleAgent* remote = session->GetAgentById(player);
    if (!remote) return;
    if (!RemoteApplier()) {
      Log::Error("character state: nothing installed applies another player's state; its snapshot is dropped");
      return;
    }
    RemoteApplier()(*remote, message.Data.Field2);
    return;
  }
  IBattleAgent* local = BattleSession::GetLocalAgent();
  if (!local) return;
  if (!LocalApplier()) {
    Log::Error("character state: nothing installed applies the local player's state; its snapshot is dropped");
    return;
  }
  LocalApplier()(*local, message.Data.Field2);
}

void DirectHandlers::OnChargeNotice(BattleClient& client, const net::BattleMessage1138& message) {
  BattleSession* session = SessionOf(client);
  BattleContext* context = session ? session->GetContext() : nullptr;
  if (!context) return;
  const auto& d = message.Data;
  // The notice is filled field by field from the message, so listeners work with the battle's own
  // type and do not need the network one.
  ChargeNotice notice;
  notice.skip = d.Skip.value;
  notice.firstCharacterId = d.FirstCharacter.value;
  notice.secondCharacterId = d.SecondCharacter.value;
  notice.milliseconds = d.Milliseconds.value;
  notice.count = d.Count.value;
  notice.kind = d.Kind.value;
  ChargeNotices::Raise(*context, notice);
}

// The list form of the state message. It applies just the shared part for each entry and calls
// neither applier, so agents are not brought up to date here as they are in OnCharacterState.
void DirectHandlers::OnCharacterStates(BattleClient& client, const net::BattleMessage1113& message) {
  BattleSession* session = SessionOf(client);
  if (!session) return;
  for (const auto& state : message.Data.Field1.Items()) {
    uint16_t kind = 0, a = 0, b = 0;
    uint32_t owner = 0;
    PackedIdUtil::Split(state.Field2.value, kind, owner, a, b);
    // These entries carry the player inside a packed id: the low byte of its owner part is the
    // character's id, so owner 0x0103 means character 3. An unknown one gives null, which the
    // callee ignores.
    ApplyCharacterState(session->FindCharacter(static_cast<int>(owner & 0xFF)), state);
  }
}

}  // namespace kestrel::battle::routing
