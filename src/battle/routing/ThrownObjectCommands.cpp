/*
 * Applies the server's reports on thrown and physics objects: making, launching, moving, landing
 * and removing them. An object's packed id carries its owner and item, and many handlers branch on
 * whether that owner is the local player, whose objects often skip the remote motion or tell the
 * local controller instead. Objects are found either in the game's world or in the packed id
 * registry, then driven through whichever interfaces they implement. New objects must be added to
 * the world, since later messages look them up there by id.
 */
#include "battle/routing/ThrownObjectCommands.h"

#include <string>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/PackedIdRegistry.h"
#include "battle/context/SceneObjectFactory.h"
#include "battle/requests/NetConvert.h"
#include "battle/routing/ObjectLookups.h"
#include "battle/session/BattleSession.h"
#include "battle/context/ZoneObjects.h"
#include "character/core/CharacterAgent.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "world/GameMain.h"
#include "world/scene_objects/ObjectFactory.h"

namespace kestrel::battle::routing {

namespace {

using engine::Quaternion;
using engine::Vector3;

ecs::PackedId Id(const net::NetU64& v) { return ecs::PackedId(v.value); }
Vector3 V(const net::NetVector3& v) { return NetConvert::ToVector3(v); }
Quaternion Euler(const net::NetVector3& angles) { return Quaternion::Euler(V(angles)); }

uint8_t OwnerOf(ecs::PackedId id) { return ObjectIds::OwnerOf(id); }
uint16_t ItemOf(ecs::PackedId id) { return ObjectIds::ItemOf(id); }

using lookup::Controller;
using lookup::IsLocalOwner;
using lookup::LocalAgent;
using lookup::LocalController;
using lookup::LogMissing;
using lookup::OwnerController;
using lookup::Session;

using lookup::StateTarget;

void Deactivate(IWorldObject* object) {
  if (auto* target = StateTarget<IProperty<prop::SetActive>>(object)) CommandCenter::SetActive(target, false);
}

// A null object or one that cannot be finished is passed over, as the cast then gives null.
void Finish(IWorldObject* object) {
  if (auto* finishable = dynamic_cast<IFinishable*>(object)) finishable->Finish();
}

IWorldObject* Find(ecs::PackedId id) { return world::GameMain::GetInstance().FindObject(id); }
void Remove(ecs::PackedId id) { world::GameMain::GetInstance().RemoveObject(id); }

/// The factory's object for the owner, added to the world registry; null (logged by the factory) without one.
IWorldObject* CreateForOwner(ecs::PackedId id, const Vector3& position, const Quaternion& rotation) {
  // Callers get null when nothing was made, and in that case nothing is added to the world either.
  IWorldObject* object = world::ObjectFactory::CreateForOwner(Session(), id, position, rotation);
  if (object) world::GameMain::GetInstance().AddObject(object);
  return object;
}

// S picks which motion interface is wanted. The cast turns a null object into null, so callers may
// pass the result of a lookup or creation unchecked.
template <class S>
void ApplySync(IWorldObject* object, const Vector3& position, const Quaternion& rotation, const Vector3& velocity) {
  if (auto* sync = dynamic_cast<S*>(object)) sync->ApplyMotion(position, rotation, velocity);
}

}  // namespace

// Splits the id into its parts so that the log shows the kind and owner next to the full id.
void lookup::LogMissing(const char* what, ecs::PackedId id) {
  uint16_t kind = 0, a = 0, b = 0;
  uint32_t owner = 0;
  PackedIdUtil::Split(id.value, kind, owner, a, b);
  Log::ErrorFormat("{0}: no object {1} (kind {2}, owner {3}, a {4}, b {5})", what, id.ToString(), kind, owner, a, b);
}

// Follows the id to its owner's character and then to that character's counter for the item. If
// the session, character or counter is missing, nothing is given back.
void ObjectIds::GiveItemBack(ecs::PackedId id) {
  BattleSession* session = Session();
  IBattleCharacter* character = session ? session->FindCharacter(OwnerOf(id)) : nullptr;
  if (auto* item = character ? character->GetItemCounter(ItemOf(id)) : nullptr) CommandCenter::IncrementItemCount(item);
}

ThrownObjectLaunchCommand* ThrownObjectLaunchCommand::Init(const net::BattleMessage437& message) {
  const auto& record = message.Data.Field2;
  return Init(Id(record.ObjectId), message.Data.Field1.value, V(record.Field2.Field2), V(record.Field2.Field1),
              V(record.Field3));
}

void ThrownObjectLaunchCommand::Execute() {
  IWorldObject* object = Find(id_);
  if (!object) {
    Log::Error(id_.ToString() + ": no thrown object to launch");
    return;
  }
  // The angles are kept as sent and become a rotation only here. The position and rotation are
  // also set on the object's state target, but just for objects that take physics motion.
  const Quaternion rotation = Quaternion::Euler(angles_);
  if (auto* sync = dynamic_cast<IPhysicsObjectSync*>(object)) {
    sync->ApplyMotion(position_, rotation, velocity_);
    if (auto* p = StateTarget<IProperty<prop::SetPosition>>(object)) p->Set(prop::SetPosition{}, position_);
    if (auto* r = StateTarget<IProperty<prop::SetRotation>>(object)) r->Set(prop::SetRotation{}, rotation);
  }
  if (auto* timed = dynamic_cast<ITimedObject*>(object)) {
    // The time left arrives in milliseconds and the timer takes seconds. Dividing by 1000.0 keeps
    // the fraction, so 1500 becomes 1.5. An object without a timer is finished at once instead.
    timed->StartTimer(static_cast<float>(remainingMs_ / 1000.0));
  } else {
    Finish(object);
  }
}

void ThrownObjectSpawnCommandA::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field2);
  if (IsLocalOwner(id)) {
    // For the local player's own throw no object is made here. A cleared flag ends the command; a
    // set one lets the item's controller send the use.
    if (!d.Field1.value) return;
    if (auto* sender = LocalController<IItemUseSender>(id)) sender->SendUse(static_cast<int32_t>(d.Field4.value));
    return;
  }
  const Vector3 position = V(d.Field5.Field1);
  const Quaternion rotation = Euler(d.Field6);
  IWorldObject* object = CreateForOwner(id, position, rotation);
  if (!object) return;
  ApplySync<IThrownObjectSync>(object, position, rotation, V(d.Field5.Field2));
  // Reached only when the object was made, so a failed creation leaves the owner's throw state as
  // it was.
  if (auto* notice = OwnerController<IThrowStateNotice>(id)) notice->SetThrowState(false);
}

void ThrownObjectSpawnCommandB::Execute() {
  const auto& d = message_->Data;
  const auto& record = d.Field3;
  const ecs::PackedId id = Id(record.ObjectId);
  // For the local player an accepted throw needs nothing more, while a refused one takes the
  // object out of the world again. For others a refusal is simply ignored.
  if (IsLocalOwner(id)) {
    if (d.Field2.value) return;
    Log::Error("the server refused the local player's throw " + id.ToString());
    Remove(id);
    return;
  }
  if (!d.Field2.value) return;
  // In this pair Field2 is the position and Field1 the angles. Spawn A's pair differs: there
  // Field1 is the position and Field2 the velocity.
  const Vector3 position = V(record.Field2.Field2);
  const Quaternion rotation = Euler(record.Field2.Field1);
  // Calls the factory directly instead of the helper above, because the object may enter the world
  // only once it is known to take flight reports.
  IWorldObject* object = world::ObjectFactory::CreateForOwner(Session(), id, position, rotation);
  if (!object) return;
  auto* sync = dynamic_cast<IThrownObjectSync*>(object);
  if (!sync) {
    Log::Error("the thrown object " + id.ToString() + " takes no flight reports");
    return;
  }
  world::GameMain::GetInstance().AddObject(object);
  sync->ApplyMotion(position, rotation, V(record.Field3));
  BattleSession* session = Session();
  // The agent comes from the message's player field, not from the id's owner; the id supplies just
  // the item whose controller is told.
  IBattleAgent* agent = session ? session->GetAgentById(d.Field1.value) : nullptr;
  if (auto* notice = Controller<IRemoteThrowNotice>(agent, ItemOf(id))) notice->OnRemoteThrow();
}

void ThrownObjectSpawnCommandC::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field3);
  if (d.Field2.value) {
    // An object already in the world is left untouched, so a repeated message neither makes a
    // second one nor resets its motion. This check also stands in for the local owner test used
    // elsewhere.
    if (Find(id)) return;
    const Vector3 position = V(d.Field5.Field2);
    const Quaternion rotation = Euler(d.Field5.Field1);
    ApplySync<IThrownObjectSync>(CreateForOwner(id, position, rotation), position, rotation, V(d.Field6));
    return;
  }
  // Without the flag the throw is rolled back: the owner's item count goes up by one and the
  // object leaves the world.
  ObjectIds::GiveItemBack(id);
  Remove(id);
}

void ThrownObjectCreateCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field2);
  if (!d.Field1.value) {
    Log::Error("the server refused the object " + id.ToString());
    return;
  }
  // Comes after the refusal check, so a refusal is logged for the local player's objects too. For
  // other owners the object starts at the origin, unrotated, since no pose is read here.
  if (IsLocalOwner(id)) return;
  CreateForOwner(id, Vector3(), Quaternion::identity());
}

void SceneObjectSpawnCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field1);
  const Vector3 position = V(d.Field4.Field2);
  const Quaternion rotation = Euler(d.Field4.Field1);
  IWorldObject* object =
      SceneObjectFactory::Create(id, position, rotation, static_cast<int32_t>(d.Field2.value), d.Field3);
  if (!object) return;
  // The start pose is applied with zero velocity before the object is added, so it is already in
  // place when others can find it in the world.
  ApplySync<IPhysicsObjectSync>(object, position, rotation, Vector3());
  world::GameMain::GetInstance().AddObject(object);
}

void ThrownObjectUseCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field2);
  if (IsLocalOwner(id)) {
    if (auto* sender = LocalController<IItemUseSender>(id)) sender->SendUse(static_cast<int32_t>(d.Field1.value));
    return;
  }
  // The controller is told whether or not the object is registered; the motion below needs the
  // registry entry.
  if (auto* notice = OwnerController<IRemoteThrowNotice>(id)) notice->OnRemoteThrow();
  if (auto* sync = PackedIdRegistry::Get<IThrownObjectSync>(id))
    sync->ApplyMotion(V(d.Field4.Field2), Euler(d.Field4.Field1), V(d.Field3));
}

void ThrownObjectLandCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field1);
  // Both branches go on to the landing below, so the use is sent or reported even when the object
  // itself is missing.
  if (IsLocalOwner(id)) {
    if (auto* sender = LocalController<IItemUseSender>(id)) sender->SendUse(static_cast<int32_t>(d.Field2.value));
  } else if (auto* notice = OwnerController<IThrowUseNotice>(id)) {
    notice->OnThrowUsed(d.Field2.value);
  }
  IWorldObject* object = Find(id);
  if (!object) {
    LogMissing("thrown object landing", id);
    return;
  }
  // The object is put at the landing point with no velocity and no rotation, then finished, and
  // switched off last.
  ApplySync<IPhysicsObjectSync>(object, V(d.Field3), Quaternion::identity(), Vector3());
  Finish(object);
  Deactivate(object);
}

namespace {
// Server moves are dropped for the local player's own objects. For the rest the pose holds the
// position in Field2 and the angles in Field1.
void MoveTo(ecs::PackedId id, const net::NetVectorPairC& pose) {
  if (IsLocalOwner(id)) return;
  if (auto* moving = PackedIdRegistry::Get<IMovingObject>(id)) moving->SetMotion(V(pose.Field2), Euler(pose.Field1), {});
}
}  // namespace

void ThrownObjectMoveCommand::Execute() { MoveTo(Id(message_->Data.Field1.ObjectId), message_->Data.Field1.Field2); }

void ThrownObjectMoveCommandB::Execute() {
  const auto& d = message_->Data;
  if (!d.Field1.value) {
    Log::Error("the server refused the move of " + Id(d.Field2).ToString());
    return;
  }
  MoveTo(Id(d.Field2), d.Field3);
}

void PhysicsObjectSyncCommand::Execute() {
  const auto& d = message_->Data;
  auto* sync = PackedIdRegistry::Get<IPhysicsObjectSync>(Id(d.ObjectId));
  // The object itself decides here whether remote motion applies; the owner is not asked, unlike
  // in the three variants below.
  if (!sync || sync->IgnoresRemoteMotion()) return;
  sync->ApplyMotion(V(d.Field3.Field2), Euler(d.Field3.Field1), V(d.Field2));
}

void PhysicsObjectSyncCommandB::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field1);
  // The layout differs from the other variants: Field2 pairs position with velocity, and the
  // angles stand alone in Field3.
  if (IsLocalOwner(id)) return;
  if (auto* sync = PackedIdRegistry::Get<IPhysicsObjectSync>(id))
    sync->ApplyMotion(V(d.Field2.Field1), Euler(d.Field3), V(d.Field2.Field2));
}

void PhysicsObjectSyncCommandC::Execute() {
  const auto& record = message_->Data.Field1;
  const ecs::PackedId id = Id(record.ObjectId);
  if (IsLocalOwner(id)) return;
  // Looks in the world rather than in the packed id registry. An object that is missing there is
  // passed over without a log.
  ApplySync<IPhysicsObjectSync>(Find(id), V(record.Field2.Field2), Euler(record.Field2.Field1), V(record.Field3));
}

void PhysicsObjectSyncCommandD::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field1);
  if (IsLocalOwner(id)) return;
  if (auto* sync = PackedIdRegistry::Get<IPhysicsObjectSync>(id))
    sync->ApplyMotion(V(d.Field2.Field2), Euler(d.Field2.Field1), V(d.Field3));
}

void ThrownObjectDisableCommand::Execute() {
  const ecs::PackedId id = Id(message_->Data.Field1);
  // The test runs the other way from the motion handlers: here only the local player's objects are
  // acted on.
  if (IsLocalOwner(id)) Deactivate(Find(id));
}

void ThrownObjectEndCommand::Execute() {
  const ecs::PackedId id = Id(message_->Data.Field1);
  IWorldObject* object = Find(id);
  if (!object) {
    Log::Error(id.ToString() + ": no thrown object to end");
    return;
  }
  IBattleAgent* local = LocalAgent();
  auto* agent = dynamic_cast<character::CharacterAgent*>(local);
  // The pickup depends on the local agent's state, not on who owns the object: it must be live and
  // not blocked. An agent that is not a CharacterAgent has no blocked state to ask and counts as
  // free.
  if (local && local->IsLive() && !(agent && agent->IsBlocked())) {
    if (auto* pickup = dynamic_cast<IPickupNotice*>(object)) {
      pickup->Notify();
    } else {
      Log::Error("the thrown object " + id.ToString() + " cannot be picked up");
    }
  }
  if (IsLocalOwner(id)) {
    // The controller hears that the object is gone, then the object is switched off. It is not
    // removed from the world here.
    if (auto* owner = LocalController<IThrownObjectOwner>(id)) owner->OnObjectGone(id);
    Deactivate(object);
  }
}

void ThrownObjectRemoveCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field2);
  if (!d.Field1.value) {
    Log::Error("the server refused the removal of " + id.ToString());
    return;
  }
  // The removal applies to every owner, so it precedes the local check. Only another player's
  // controller is then told.
  Remove(id);
  if (IsLocalOwner(id)) return;
  if (auto* notice = OwnerController<IThrowRemovedNotice>(id)) notice->OnThrowRemoved();
}

void ThrownObjectDisposeCommand::Execute() {
  const ecs::PackedId id = Id(message_->Data.Field1);
  // The object's own removal runs first, if it is registered with that interface. The world entry
  // is dropped in either case.
  if (auto* removable = PackedIdRegistry::Get<IRemovableObject>(id)) removable->Remove();
  Remove(id);
}

void ThrownObjectReleaseCommand::Execute() {
  const ecs::PackedId id = Id(message_->Data.Field1);
  IWorldObject* object = Find(id);
  if (!object) return;
  IBattleAgent* local = LocalAgent();
  IBattleCharacter* character = local ? local->GetCharacter() : nullptr;
  // Ownership is tested by comparing the local character's id with the owner in the packed id, so
  // without a local character nobody is told.
  if (character && character->GetCharacterId() == OwnerOf(id)) {
    if (auto* owner = LocalController<IThrownObjectOwner>(id)) owner->OnObjectGone(id);
  }
  // Finishing comes before removal, while the object is still in the world. It happens for every
  // owner.
  Finish(object);
  Remove(id);
}

void ThrownObjectDiscardCommand::Execute() {
  const ecs::PackedId id = Id(message_->Data.Field1);
  if (IsLocalOwner(id)) {
    if (auto* owner = LocalController<IThrownObjectOwnerB>(id)) owner->OnObjectDiscarded();
  }
  // The order is owner first, then the object's own discard, then the world entry. A missing
  // controller or registry entry skips its step without stopping the rest.
  if (auto* discardable = PackedIdRegistry::Get<IDiscardableObject>(id)) discardable->Discard();
  Remove(id);
}

}  // namespace kestrel::battle::routing
