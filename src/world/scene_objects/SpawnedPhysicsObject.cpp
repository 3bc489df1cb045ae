/*
 * Brings a pooled physics body into the world from a table row and later gives it back. Spawn
 * checks the row, spawns the body and puts the object on the body entity's listener list before
 * the store takes ownership. An event on that entity leads to Withdraw, which updates the totals
 * and then has the battle context remove the object, or calls OnRemoved itself when the context
 * does not hold it. OnRemoved undoes the hooks and despawns the body. An empty body_ marks an
 * object that is already out, so repeated events and removals do nothing.
 */
#include "world/scene_objects/SpawnedPhysicsObject.h"

#include <memory>
#include <string>
#include <utility>

#include "battle/BattleContext.h"
#include "config/ConfigTables.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/GameObject.h"
#include "render/pool/ObjectPool.h"
#include "world/GameMain.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/SceneObjectWrapper.h"

namespace kestrel::world {

namespace {
// Totals for the whole process; nothing here resets them between battles. settledParts counts
// parts, not objects, so it can exceed withdrawn.
int made = 0;
int withdrawn = 0;
int settledParts = 0;
int grounded = 0;

// A child entity with local moves to run carries a blend or a request for one; once they are over it
// carries neither.
bool IsMoving(const ecs::EntityId& e) {
  return ecs::EntityWorldHost::HasComponent<ecs::LocalPositionTween>(e) ||
         ecs::EntityWorldHost::HasComponent<ecs::LocalRotationTween>(e) ||
         ecs::EntityWorldHost::HasComponent<ecs::LocalScaleTween>(e) ||
         ecs::EntityWorldHost::HasComponent<ecs::LocalPositionTweenRequest>(e) ||
         ecs::EntityWorldHost::HasComponent<ecs::LocalRotationTweenRequest>(e) ||
         ecs::EntityWorldHost::HasComponent<ecs::LocalScaleTweenRequest>(e);
}
}  // namespace

int SpawnedPhysicsObject::MadeCount() { return made; }
int SpawnedPhysicsObject::WithdrawnCount() { return withdrawn; }
int SpawnedPhysicsObject::SettledPartCount() { return settledParts; }
int SpawnedPhysicsObject::GroundedCount() { return grounded; }

battle::IWorldObject* SpawnedPhysicsObject::Spawn(ecs::PackedId id, uint32_t rowId, const engine::Vector3& position,
                                                  const engine::Quaternion& rotation) {
  auto table = config::ConfigTables::GetPhysicsObjectTable();
  const config::PhysicsObjectRow* row = table ? table->GetRow(static_cast<int32_t>(rowId)) : nullptr;
  if (!row) {
    Log::ErrorFormat("SpawnedPhysicsObject: object {0} names physics object {1}, which has no row", id.ToString(),
                     rowId);
    return nullptr;
  }
  if (row->GetAssetPath().empty()) {
    Log::ErrorFormat("SpawnedPhysicsObject: physics object {0} names no prefab", rowId);
    return nullptr;
  }
  engine::Ref<PhysicsObjectBody> body = PhysicsObjectUtil::SpawnBody(row->GetAssetPath(), position, rotation);
  if (!body) return nullptr;
  body->gameObject()->SetActive(true);
  // A body whose entity answers for its object (its owner's interaction steps read the id) takes the object's id.
  if (engine::Ref<ecs::EntityBehaviour> entity = body->gameObject()->GetComponent<ecs::EntityBehaviour>()) {
    // The id is written through a reference into the component, so the entity must be alive and
    // already carry an ObjectId. An entity without one is left as it is.
    const ecs::EntityId e = entity->GetEntityRef();
    if (ecs::EntityWorldHost::IsAlive(e) && ecs::EntityWorldHost::HasComponent<ecs::ObjectId>(e))
      ecs::EntityWorldHost::GetComponentValue<ecs::ObjectId>(e).Id = id;
  }
  ++made;
  Log::InfoFormat("world: physics object {0} is in the world as {1}", rowId, id.ToString());
  // The local body is empty after this move; from here on the body is reached through the object.
  auto object = std::make_unique<SpawnedPhysicsObject>(id, rowId, std::move(body));
  // The listener list stores the raw pointer. Handing the unique_ptr to the store does not move
  // the object, so that pointer stays valid.
  object->Listen();
  // Taken at spawn, while the authored moves are still pending. A later look would miss parts that
  // had already finished, and Withdraw could not count them as settled.
  object->NoteMovingParts();
  return SceneObjectStore::Keep(std::move(object));
}

SpawnedPhysicsObject::SpawnedPhysicsObject(ecs::PackedId id, uint32_t rowId, engine::Ref<PhysicsObjectBody> body)
    : id_(id), rowId_(rowId), body_(std::move(body)) {}

// Does only the list part of the clean-up. Giving back the body and taking the component off the
// entity is left to OnRemoved, after which listeners_ is empty and nothing happens here.
SpawnedPhysicsObject::~SpawnedPhysicsObject() {
  // The entity may outlive the object (a pooled body); its list must not keep this one.
  if (listeners_) std::erase(listeners_->listeners, this);
}

PhysicsObjectBody* SpawnedPhysicsObject::GetBody() const { return body_.get(); }

engine::Ref<ecs::EntityBehaviour> SpawnedPhysicsObject::GetEntityBehaviour() const {
  return body_ ? body_->gameObject()->GetComponent<ecs::EntityBehaviour>() : engine::Ref<ecs::EntityBehaviour>();
}

// A body without an entity behaviour, or with a dead entity, leaves listeners_ empty: the object
// then stands in the world without hearing entity events.
void SpawnedPhysicsObject::Listen() {
  engine::Ref<ecs::EntityBehaviour> behaviour = GetEntityBehaviour();
  if (!behaviour) return;
  const ecs::EntityId entity = behaviour->GetEntityRef();
  if (!ecs::EntityWorldHost::IsAlive(entity)) return;
  listeners_ = std::make_shared<battle::EntityEventListeners>();
  listeners_->listeners.push_back(this);
  ecs::EntityWorldHost::SetComponent(entity, listeners_);
  // Remembered because StopListening needs the entity the list was put on.
  listenedEntity_ = entity;
}

void SpawnedPhysicsObject::NoteMovingParts() {
  movingParts_.clear();
  const engine::Ref<ecs::EntityBehaviour> own = GetEntityBehaviour();
  for (const engine::Ref<ecs::EntityBehaviour>& child :
       body_->gameObject()->GetComponentsInChildren<ecs::EntityBehaviour>(true)) {
    // The search from the body's own object can also return the body's behaviour, which is not a
    // part.
    if (!child || child == own) continue;
    const ecs::EntityId e = child->GetEntityRef();
    if (ecs::EntityWorldHost::IsAlive(e) && IsMoving(e)) movingParts_.push_back(e);
  }
}

void SpawnedPhysicsObject::StopListening() {
  if (!listeners_) return;
  std::erase(listeners_->listeners, this);
  // The component is removed only if it is still this object's list. If the entity carries another
  // list by now, removing it would silence that list's listeners. The comparison needs listeners_,
  // so the reset comes after it.
  if (ecs::EntityWorldHost::IsAlive(listenedEntity_) &&
      ecs::EntityWorldHost::TryGetComponent<battle::EntityEventListeners>(listenedEntity_) == listeners_.get()) {
    ecs::EntityWorldHost::RemoveComponent<battle::EntityEventListeners>(listenedEntity_);
  }
  listeners_.reset();
  listenedEntity_ = {};
}

// The counting has to come before the removal, because OnRemoved empties body_ and gives the
// instance back to the pool.
void SpawnedPhysicsObject::Withdraw() {
  if (!body_) return;
  ++withdrawn;
  // A body of another type makes the cast null and is not counted as grounded.
  if (const auto* body = dynamic_cast<const GroundedPhysicsBody*>(body_.get()); body && !body->IsFalling()) ++grounded;
  // Only the parts that had moves to make can have come to rest; a part that never moved is not one.
  for (const ecs::EntityId& e : movingParts_)
    if (ecs::EntityWorldHost::IsAlive(e) && !IsMoving(e)) ++settledParts;
  movingParts_.clear();
  Log::InfoFormat("world: physics object {0} as {1} is gone from the world at the server's word", rowId_,
                  id_.ToString());
  battle::BattleContext* context = GameMain::GetInstance().GetBattleContext();
  // Removal works by id, so the entry must first prove to be this object; otherwise a different
  // object filed under the same id would be taken out.
  if (context && context->FindWorldObject(id_) == this) {
    context->RemoveWorldObject(id_);
  } else {
    OnRemoved();
  }
}

// The order matters: the part entry is matched through the body's entity behaviour, so that lookup
// must run before the body is despawned and body_ cleared.
void SpawnedPhysicsObject::OnRemoved() {
  if (!body_) return;
  StopListening();
  if (battle::BattleContext* context = GameMain::GetInstance().GetBattleContext()) {
    // Only the entry that is this body's: another object may hold the id's key by now.
    const ecs::IdIndexPair key(id_, 0);
    engine::Ref<ecs::EntityBehaviour> behaviour = GetEntityBehaviour();
    if (behaviour && context->FindPartEntity(key) == behaviour->GetEntityRef()) context->RemovePartEntity(key);
  }
  render::ObjectPool::DespawnStatic(body_->gameObject());
  body_ = {};
}

}  // namespace kestrel::world
