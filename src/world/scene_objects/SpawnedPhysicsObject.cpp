#include "world/scene_objects/SpawnedPhysicsObject.h"

#include <memory>
#include <string>
#include <utility>

#include "config/ConfigTables.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/GameObject.h"
#include "render/pool/ObjectPool.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/SceneObjectWrapper.h"

namespace kestrel::world {

namespace {
int made = 0;
}  // namespace

int SpawnedPhysicsObject::MadeCount() { return made; }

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
    const ecs::EntityId e = entity->GetEntityRef();
    if (ecs::EntityWorldHost::IsAlive(e) && ecs::EntityWorldHost::HasComponent<ecs::ObjectId>(e))
      ecs::EntityWorldHost::GetComponentValue<ecs::ObjectId>(e).Id = id;
  }
  ++made;
  Log::InfoFormat("world: physics object {0} is in the world as {1}", rowId, id.ToString());
  return SceneObjectStore::Keep(std::make_unique<SpawnedPhysicsObject>(id, rowId, std::move(body)));
}

SpawnedPhysicsObject::SpawnedPhysicsObject(ecs::PackedId id, uint32_t rowId, engine::Ref<PhysicsObjectBody> body)
    : id_(id), rowId_(rowId), body_(std::move(body)) {}

PhysicsObjectBody* SpawnedPhysicsObject::GetBody() const { return body_.get(); }

void SpawnedPhysicsObject::OnRemoved() {
  if (!body_) return;
  render::ObjectPool::DespawnStatic(body_->gameObject());
  body_ = {};
}

}  // namespace kestrel::world
