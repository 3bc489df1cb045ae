#include "world/scene_objects/PhysicsObjectUtil.h"

#include <exception>

#include "battle/commands/CommandCenter.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "render/PrefabSpawner.h"
#include "session/AssetProvider.h"
#include "world/RigidbodyUtil.h"
#include "world/scene_objects/PhysicsObjectBody.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/SceneObject.h"

namespace kestrel::world {

void PhysicsObjectUtil::SetPoseCommand(ViewedSceneObject* model, engine::Vector3 position,
                                       engine::Quaternion rotation) {
  if (!model) return;
  battle::CommandCenter::SetRotation(model, rotation);
  battle::CommandCenter::SetPosition(model, position);
}

std::string PhysicsObjectUtil::EnsurePrefab(const std::string& path) {
  if (path.empty()) {
    Log::Error("PhysicsObjectUtil: a scene object names no prefab");
    return {};
  }
  std::string name = std::string(kPrefabFolder) + path;
  if (render::PrefabRegistry::Contains(name)) return name;
  engine::Ref<engine::GameObject> prefab = session::AssetProvider::GetInstance().Load<engine::GameObject>(name);
  if (!prefab) {
    Log::Error("PhysicsObjectUtil: no prefab could be loaded for " + name);
    return {};
  }
  try {
    render::PrefabRegistry::Register(name, prefab, kPreloadCount);
  } catch (const std::exception& e) {
    Log::Error("PhysicsObjectUtil: the prefab " + name + " could not be registered: " + e.what());
    return {};
  }
  return name;
}

engine::Ref<PhysicsObjectView> PhysicsObjectUtil::SpawnView(const std::string& path, engine::Vector3 position,
                                                            engine::Quaternion rotation) {
  const std::string name = EnsurePrefab(path);
  if (name.empty()) return nullptr;
  engine::Ref<PhysicsObjectView> view = render::PrefabSpawner::Spawn<PhysicsObjectView>(name, nullptr, position,
                                                                                      rotation, false);
  if (!view) Log::Error("PhysicsObjectUtil: the prefab " + name + " has no scene object view");
  return view;
}

engine::Ref<PhysicsObjectBody> PhysicsObjectUtil::SpawnBody(const std::string& path, engine::Vector3 position,
                                                            engine::Quaternion rotation) {
  const std::string name = EnsurePrefab(path);
  if (name.empty()) return nullptr;
  engine::Ref<PhysicsObjectBody> body = render::PrefabSpawner::Spawn<PhysicsObjectBody>(name, nullptr, position,
                                                                                      rotation, false);
  if (!body) Log::Error("PhysicsObjectUtil: the prefab " + name + " has no physics body");
  return body;
}

void PhysicsObjectUtil::Launch(PhysicsObjectBody* body, ViewedSceneObject* model, engine::Vector3 position,
                               engine::Quaternion rotation, engine::Vector3 direction) {
  if (!body || !model || !model->GetData()) return;
  auto table = config::ConfigTables::GetThrowableTable();
  const config::ThrowableRow* row = table ? table->GetRow(model->GetData()->GetId()) : nullptr;
  if (!row) {
    Log::ErrorFormat("PhysicsObjectUtil: object {0} has no throwable row {1}; it is not launched",
                     model->GetId().ToString(), model->GetData()->GetId());
    return;
  }
  engine::Ref<engine::Rigidbody> rigid = body->GetBody();
  if (rigid) rigid->SetDrag(row->GetColumn11());
  body->gameObject()->SetActive(true);
  body->StartSimulation();
  const engine::Vector3 velocity = direction.normalized() * row->GetColumn9();
  RigidbodyUtil::Place(rigid, position, rotation, velocity);
  SetPoseCommand(model, position, rotation);
  battle::CommandCenter::SetActive(model, true);
}

void PhysicsObjectUtil::StopAndReport(PhysicsObjectBody* body, ViewedSceneObject* model, const PoseSender& sendPose) {
  if (!body || !model) return;
  engine::Ref<engine::Rigidbody> rigid = body->GetBody();
  engine::Ref<engine::Transform> t = body->transform();
  const engine::Vector3 position = rigid ? rigid->position() : t->position();
  const engine::Quaternion rotation = rigid ? rigid->rotation() : t->rotation();
  SetPoseCommand(model, position, rotation);
  RigidbodyUtil::SetPhysical(rigid, false);
  const engine::Vector3 velocity = rigid ? rigid->velocity() : engine::Vector3();
  if (sendPose) sendPose(model->GetId(), position, rotation.eulerAngles(), velocity);
}

}  // namespace kestrel::world
