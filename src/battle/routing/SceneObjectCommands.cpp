/*
 * Applies received messages about world objects: impacts, spawns, carrying, pick-up, removal and
 * hits on destructible pieces. Execute resolves the ids and hands the work to the object, its
 * carrier or a shared handler, while several commands also have a PrepareReplay that puts the
 * scene back so that Execute can run again. The pick-up command links the two through the pose it
 * saves. Piece hits first sort their ids into pooled groups, which both directions then apply and
 * return to the pool.
 */
#include "battle/routing/SceneObjectCommands.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/audio/BattleAudio.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/PackedIdRegistry.h"
#include "battle/context/SceneObjectControl.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "battle/requests/NetConvert.h"
#include "battle/routing/DirectHandlers.h"
#include "battle/routing/ObjectLookups.h"
#include "battle/routing/SceneItemCommands.h"
#include "character/core/AgentInterfaces.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Transform.h"
#include "platform/SoundIds.h"
#include "world/GameMain.h"
#include "world/scene_objects/ObjectFactory.h"

namespace kestrel::battle::routing {

namespace {

using engine::Quaternion;
using engine::Vector3;
using lookup::Session;

/// The sound table's entry of an impact on an entity.
constexpr int kImpactSound = 196;
/// What a released item's object is told: it goes back to its item.
constexpr int32_t kReleaseReason = 5;

ecs::PackedId Id(const net::NetU64& v) { return ecs::PackedId(v.value); }
Vector3 V(const net::NetVector3& v) { return NetConvert::ToVector3(v); }
Quaternion Euler(const net::NetVector3& angles) { return Quaternion::Euler(V(angles)); }

world::GameMain& Main() { return world::GameMain::GetInstance(); }
BattleContext* Context() { return ActiveBattle::GetContext(); }
IItemObject* FindByKey(ecs::PackedId id) {
  BattleContext* context = Context();
  return context ? context->FindItemObject(id) : nullptr;
}

// Null stands for no session, no such character or a character without the interface T, so callers
// need a single test.
template <class T>
T* CharacterAs(uint8_t player) {
  BattleSession* session = Session();
  return dynamic_cast<T*>(session ? session->FindCharacter(player) : nullptr);
}

void LogKeyed(const char* what, ecs::PackedId id) {
  uint16_t kind = 0, a = 0, b = 0;
  uint32_t owner = 0;
  PackedIdUtil::Split(id.value, kind, owner, a, b);
  Log::ErrorFormat("{0}: no object {1} (kind {2}, owner {3}, a {4}, b {5})", what, id.ToString(), kind, owner, a,
                   b);
}

/// The typed removal of the object, when it has one; an unknown id is logged. An object without one is simply
/// removed from the world after this: that is no fault.
void RemoveTyped(ecs::PackedId id) {
  IWorldObject* object = PackedIdRegistry::Get<IWorldObject>(id);
  // Only the object's own removal happens here; the entry in the world registry is left to the
  // caller, which drops it afterwards.
  if (auto* removable = dynamic_cast<IRemovableObject*>(object)) removable->Remove();
}

}  // namespace

void ObjectImpactCommand::Execute() {
  const auto& d = message_->Data;
  auto* object = dynamic_cast<IImpactObject*>(Main().FindObject(Id(d.Field2)));
  BattleContext* context = Context();
  if (!object || !context) return;
  // Field1 names the entity that was hit and is looked up as part 0, while Field2 above names the
  // object that hit it.
  const ecs::EntityId entity = context->FindPartEntity(ecs::IdIndexPair(Id(d.Field1), 0));
  // The entity may have died before the message is carried out, so it is tested before its
  // transform is read.
  if (!ecs::EntityWorldHost::IsAlive(entity)) return;
  auto* transform = ecs::EntityWorldHost::TryGetComponent<engine::Transform>(entity);
  if (!transform) return;
  object->ApplyImpact(transform->position(), V(d.Field3.Position));
  BattleAudio::Play(platform::SoundEventIds::Get(kImpactSound), transform->gameObject());
}

void SceneObjectStateCommand::Execute() {
  const auto& d = message_->Data;
  SceneObjectController::ApplyState(Id(d.Field1), d.Field3, V(d.Field2.Position));
}

void ThrownObjectSpawnCommand::Execute() {
  const auto& d = message_->Data;
  if (!d.Field4.value) return;
  BattleSession* session = Session();
  if (!session) return;
  const ecs::PackedId id = Id(d.Field2);
  const uint8_t player = d.Field1.value;
  // The local player's throw is skipped when the object already stands in the world under this id,
  // which avoids a second copy, or when there is no local agent. Throws of other players do not go
  // through this test.
  if (player == session->GetLocalPlayerId() && (Main().FindObject(id) || !BattleSession::GetLocalAgent())) return;
  auto* thrower = CharacterAs<IThrower>(player);
  if (!thrower) return;
  IWorldObject* object = thrower->CreateThrown(id, V(d.Field3.Field1), Euler(d.Field3.Field2));
  if (!object) return;
  // The throw starts only once the object exists; a failed creation leaves the thrower untouched.
  thrower->StartThrow();
  if (auto* target = lookup::StateTarget<IProperty<prop::SetActive>>(object)) CommandCenter::SetActive(target, true);
}

void PhysicsObjectSpawnCommand::Execute() {
  const auto& d = message_->Data;
  // The pose has its fields the other way round from ThrownObjectSpawnCommand: here Field1 holds
  // the angles and Field2 the position.
  DirectHandlers::SpawnPhysicsObject(Id(d.ObjectId), d.Field2.value, V(d.Field3.Field2), Euler(d.Field3.Field1));
}

// Clears the id from the world so that the replayed Execute can spawn the object again.
void PhysicsObjectSpawnCommand::PrepareReplay() { Main().RemoveObject(Id(message_->Data.ObjectId)); }

void CarriedObjectCommand::Execute() {
  const auto& d = message_->Data;
  auto* carrier = CharacterAs<ICarrier>(d.Field1.value);
  if (!carrier) return;
  const ecs::PackedId id = Id(d.ObjectId);
  // A nonzero Field5 attaches the object to the carrier; zero falls through to the release at the
  // end.
  if (d.Field5.value) {
    // Only the first entry of the optional list counts: {7, 9} gives 7, and an absent or empty
    // list gives 0. The count is tested first because front() on an empty list is undefined.
    const uint32_t value =
        d.Field3 && d.Field3->GetCount() > 0 ? static_cast<uint32_t>(d.Field3->Items().front().value) : 0;
    // Stays empty when the message has no Field4, so the carrier can tell "no link" from a link to
    // some id.
    std::optional<ecs::IdIndexPair> link;
    if (d.Field4) link = ecs::IdIndexPair(Id(*d.Field4), 0);
    carrier->AttachCarried(id, value, link, V(d.Field6.Field2), V(d.Field6.Field1));
    return;
  }
  // The release asks the carrier rather than the battle context, so an object this carrier does
  // not hold is left alone.
  if (ICarriedObject* carried = carrier->FindCarried(id)) carried->Release(id);
}

void CarriedObjectCommand::PrepareReplay() {
  const auto& d = message_->Data;
  // Only an attach has something to undo; a release message changes nothing before a replay.
  if (!d.Field5.value) return;
  const ecs::PackedId id = Id(d.ObjectId);
  IItemObject* object = FindByKey(id);
  if (!object) {
    LogKeyed("carried object before a replay", id);
    return;
  }
  if (auto* carrier = CharacterAs<ICarrier>(d.Field1.value)) carrier->UndoCarried(object);
}

void OwnedObjectCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.ObjectId);
  // Zero means the object is gone: it leaves the world registry and no item or carrier is told.
  if (!d.Field5.value) {
    Main().RemoveObject(id);
    return;
  }
  // Ownership is read from the id itself. For a local object the item's notice comes before the
  // existence test, so the item learns the server's pose even when nothing is created below.
  const bool local = lookup::IsLocalOwner(id);
  const Vector3 position = V(d.Field6.Field2);
  const Quaternion rotation = Euler(d.Field6.Field1);
  // The local player's item learns where the server put what it placed.
  if (local)
    if (auto* placed = lookup::OwnerItem<IPlacedObjectNotice>(id)) placed->OnObjectPlaced(id, position, rotation);
  // The local player's own object may exist already (it made it itself).
  if (local && Main().FindObject(id)) return;
  IWorldObject* object = world::ObjectFactory::CreateForOwner(Session(), id, position, rotation);
  if (!object) return;
  // The object is registered before it is activated and moved, so it can already be found by its
  // id during those calls.
  Main().AddObject(object);
  if (auto* target = lookup::StateTarget<IProperty<prop::SetActive>>(object)) CommandCenter::SetActive(target, true);
  if (auto* body = dynamic_cast<IPhysicsObjectSync*>(object)) body->ApplyMotion(position, rotation, Vector3());
  // What follows brings another player's equipment up to date with the new object; the local
  // player's command ends here.
  if (local) return;
  Log::InfoFormat("another player's object {0} is in the scene", id.ToString());
  if (auto* module = lookup::OwnerItem<IEquipmentModule>(id)) module->UpdateModule();
  if (lookup::OwnerItem<ILauncherModule>(id)) {
    if (auto* carrier = dynamic_cast<ICarrier*>(lookup::OwnerCharacter(id))) {
      auto* launcher = dynamic_cast<ILauncherObject*>(object);
      // A launcher item whose new object is not a launcher object sets null, which clears what the
      // carrier held.
      carrier->SetHeldObject(launcher ? launcher->GetLauncherPart() : nullptr);
    }
  }
}

void ObjectRemoveCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field1);
  // Modes 1 to 3 differ only in who is told and how the object is removed. Any other value, such
  // as 4, goes straight to the registry removal after the switch.
  switch (static_cast<int32_t>(d.Field2)) {
    case 1: RemoveTyped(id); break;
    case 2:
      if (lookup::IsLocalOwner(id)) {
        // The controller is told before RemoveTyped, while the object has not yet been removed.
        if (auto* notice = lookup::LocalController<IObjectRemovedNotice>(id)) notice->OnObjectRemoved(id);
      } else if (Main().FindObject(id)) {
        Log::InfoFormat("another player's object {0} is given back", id.ToString());
      }
      RemoveTyped(id);
      break;
    case 3:
      // The controller is asked for without an ownership test, unlike in mode 2, because a pick-up
      // may concern an object someone else owns.
      if (auto* pickup = lookup::LocalController<IPickupController>(id)) pickup->OnPickedUp(id);
      if (lookup::IsLocalOwner(id) && Main().FindObject(id))
        Log::InfoFormat("the local player's object {0} is released", id.ToString());
      // This mode removes through SceneObjectController in place of the typed removal.
      SceneObjectController::Remove(id);
      break;
    default: break;
  }
  Main().RemoveObject(id);
}

void KindObjectRemoveCommand::Execute() {
  const ecs::PackedId id = Id(message_->Data.Field1);
  // The kind is packed into the id, so the message needs no mode. Kinds 15 and 16 do not reach the
  // world registry removal of the default case.
  switch (PackedIdUtil::GetKind(id.value)) {
    // The same release that ItemLaunchResultCommand uses, with the fixed code 1 in place of the
    // server's.
    case 15: DirectHandlers::ReleaseKind15Object(Session(), id, 1); break;
    case 16: {
      // A carried object leaves its holder and stays in the world.
      IItemObject* object = FindByKey(id);
      auto* carried = dynamic_cast<ICarriedObject*>(object);
      if (ICarrier* holder = carried ? carried->GetHolder() : nullptr) holder->DetachCarried(object);
      break;
    }
    default:
      RemoveTyped(id);
      Main().RemoveObject(id);
      break;
  }
}

void ObjectPickupCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field1);
  const int32_t mode = d.Field2;
  IItemObject* object = FindByKey(id);
  if (!object) {
    // The mode only picks the wording of the log line; mode 4, for example, logs "object removal
    // of mode 4".
    switch (mode) {
      case 1: LogKeyed("object picked up", id); break;
      case 2: LogKeyed("object given back", id); break;
      case 3: LogKeyed("object taken back", id); break;
      case 5: LogKeyed("object dropped", id); break;
      default: LogKeyed(("object removal of mode " + std::to_string(mode)).c_str(), id); break;
    }
    return;
  }
  auto* carried = dynamic_cast<ICarriedObject*>(object);
  if (!carried) return;
  // The pose is saved before the holder is looked at, so PrepareReplay can work even if there was
  // no holder. It must be read before the release, which may change it.
  saved_ = true;
  position_ = carried->GetPosition();
  rotation_ = carried->GetRotation();
  ICarrier* holder = carried->GetHolder();
  if (!holder) return;
  if (mode == 1) carried->OnPicked(LocalTake::Is(d.Field3.value, d.Field4));
  // The id is unregistered before the holder lets go, yet the pointer is still used in the next
  // call, so the object has to outlive its registration.
  if (BattleContext* context = Context()) context->RemoveItemObject(id);
  holder->ReleaseCarried(object, mode);
}

void ObjectPickupCommand::PrepareReplay() {
  // Without an earlier Execute that found a carried object there is no saved pose, and nothing is
  // put back.
  if (!saved_) return;
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field1);
  const uint8_t owner = ObjectIds::OwnerOf(id);
  BattleSession* session = Session();
  auto* agent = dynamic_cast<character::IRemoteCharacter*>(session ? session->GetAgentById(owner) : nullptr);
  if (!agent) {
    Log::Error("object pick-up before a replay: no agent of player " + std::to_string(owner));
    return;
  }
  IItemObject* object = agent->TakeObject(id, d.Field2);
  if (!object) return;
  if (BattleContext* context = Context()) {
    // The registry must end up with the agent's object under this id. The same object is left as
    // it is, a different one is replaced, and an empty place is simply filled.
    if (IItemObject* keyed = context->FindItemObject(id); keyed != object) {
      if (keyed) context->RemoveItemObject(id);
      context->AddItemObject(object);
    }
  }
  if (auto* carried = dynamic_cast<ICarriedObject*>(object)) {
    // The object is marked as held first and then given the pose saved by Execute.
    carried->SetHeld(true);
    carried->SetPose(position_, rotation_);
  }
}

namespace {

/// The pieces of one destructible object named by a hit: its id and its piece indices; for a
/// piece wall (row >= 0) one of its rows and the positions in it.
struct PieceGroup {
  // Taken from the owner part of the piece ids, which here names the destructible object and not a
  // player.
  uint32_t object = 0;
  // The value -1 marks kind-4 pieces, which have no row, and keeps them apart from row 0 of a
  // wall.
  int32_t row = -1;
  // Borrowed from ListPool; ReleaseGroups has to hand it back.
  std::unique_ptr<std::vector<int32_t>> pieces;
};
using PieceGroups = std::vector<PieceGroup>;

/// A kind-5 id names a piece of a piece wall by its row and its position in the row.
constexpr uint32_t kWallPieceKind = 5;

/// Walks the ids: kind-4 pieces into the list of their object, kind-5 pieces into the list of
/// their wall's row (first-seen order), kind-6 ids to `state`.
template <class State>
std::unique_ptr<PieceGroups> CollectPieces(const net::BattleMessage72& m, State state) {
  auto groups = ListPool::Get<PieceGroups>();
  for (const auto& item : m.Data.Field3.Items()) {
    const uint64_t id = item.value;
    const uint32_t kind = PackedIdUtil::GetKind(id);
    const uint32_t owner = PackedIdUtil::GetOwner(id);
    if (kind == 6) {
      // Called during the walk, so kind-6 states are handled before any piece group is applied,
      // wherever they stand in the message.
      state(owner);
      continue;
    }
    if (kind != 4 && kind != kWallPieceKind) continue;
    // The bits from 16 up mean different things by kind. A kind-5 id with owner 7, value 2 and
    // slot 9 becomes object 7, row 2, piece 9; a kind-4 id with owner 7 and value 2 becomes object
    // 7, row -1, piece 2.
    const int32_t row = kind == kWallPieceKind ? static_cast<int32_t>((id >> 16) & PackedIdUtil::kValueMask) : -1;
    const int32_t piece = static_cast<int32_t>(kind == kWallPieceKind ? PackedIdUtil::GetSlot(id)
                                                                      : (id >> 16) & PackedIdUtil::kValueMask);
    // Looked up afresh for each id, because push_back may move the groups and would leave an older
    // pointer dangling.
    PieceGroup* group = nullptr;
    for (PieceGroup& g : *groups) {
      if (g.object == owner && g.row == row) group = &g;
    }
    if (!group) {
      groups->push_back({owner, row, ListPool::Get<std::vector<int32_t>>()});
      group = &groups->back();
    }
    // Pieces keep the order of the message, and a repeated id is added again.
    group->pieces->push_back(piece);
  }
  return groups;
}

void ReleaseGroups(std::unique_ptr<PieceGroups> groups) {
  for (PieceGroup& g : *groups) {
    // Emptied before going back, so the pool gets no stale indices. The inner lists must be moved
    // out before the outer one is cleared, which would destroy them.
    g.pieces->clear();
    ListPool::Release(std::move(g.pieces));
  }
  groups->clear();
  ListPool::Release(std::move(groups));
}

}  // namespace

void PieceHitCommand::Execute() {
  BattleSession* session = Session();
  auto groups = CollectPieces(*message_, [session](uint32_t owner) { DirectHandlers::GetObjectStateA(session, owner); });
  const Vector3 point = V(message_->Data.Field2);
  for (const PieceGroup& g : *groups) {
    if (g.row >= 0) {
      DirectHandlers::SetWallPieces(Context(), g.object, g.row, *g.pieces, true);
    } else {
      // front() is valid because a group is created only when a piece is about to be added. That
      // first piece of the message is passed separately from the full list.
      DirectHandlers::HitPieces(Context(), g.object, point, *g.pieces, g.pieces->front());
    }
  }
  ReleaseGroups(std::move(groups));
}

void PieceHitCommand::PrepareReplay() {
  BattleSession* session = Session();
  // Mirrors Execute with the same grouping, but uses the B state call, sets wall pieces to false
  // and only counts the loose ones.
  auto groups = CollectPieces(*message_, [session](uint32_t owner) { DirectHandlers::GetObjectStateB(session, owner); });
  for (const PieceGroup& g : *groups) {
    if (g.row >= 0) {
      DirectHandlers::SetWallPieces(Context(), g.object, g.row, *g.pieces, false);
    } else {
      DirectHandlers::CountPieces(Context(), g.object, *g.pieces);
    }
  }
  ReleaseGroups(std::move(groups));
}

void EquipmentReleaseCommand::Execute() {
  const ecs::PackedId id = Id(message_->Data.Field2);
  auto* item = lookup::OwnerItem<IProperty<prop::SetActive>>(id);
  if (!item) return;
  IItemObject* object = FindByKey(id);
  // The source gets its object back only if both exist; the item is deactivated afterwards in
  // either case.
  if (auto* source = dynamic_cast<ISourceItem*>(item); source && object) source->Release(object, kReleaseReason);
  CommandCenter::Deactivate(item);
}

template <bool First>
void EntityListenerCommand<First>::Execute() {
  BattleContext* context = Context();
  if (!context) return;
  const ecs::EntityId entity = context->FindPartEntity(this->key_);
  // Decided at compile time, so each instantiation contains just one of the two notifications.
  if constexpr (First) {
    EntityEvents::NotifyA(entity);
  } else {
    EntityEvents::NotifyB(entity);
  }
}

// Execute is defined in a source file, so both variants are instantiated here for other files to
// link against.
template class EntityListenerCommand<true>;
template class EntityListenerCommand<false>;

}  // namespace kestrel::battle::routing
