/*
 * Turns a row's prefab path into a spawned view or body, and drives the two ends of a flight.
 * SpawnView and SpawnBody both go through SpawnPrefab, which has EnsurePrefab register the prefab
 * before it spawns. Launch gives the physics body its speed and StopAndReport reads back where it
 * came to be; both pass the pose on to the model through timeline commands, so the body moves by
 * physics and the model by command.
 */
#include "world/scene_objects/PhysicsObjectUtil.h"

#include <exception>

#include "battle/commands/CommandCenter.h"
#include "battle/context/PooledObjects.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/SkinnedMesh.h"
#include "render/ModelLoader.h"
#include "render/PrefabSpawner.h"
#include "session/AssetProvider.h"
#include "world/RigidbodyUtil.h"
#include "world/scene_objects/PhysicsObjectBody.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/SceneObject.h"

namespace kestrel::world {

// The order matters to views that derive their position from their rotation:
// StatusDeviceView::SetPosition turns its mount offset by the rotation already on the transform,
// so a position applied first would use the old one.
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
  return battle::PooledObjectRegistry::EnsurePrefab(std::string(kPrefabFolder) + path, kPreloadCount);
}

engine::Ref<engine::Object> PhysicsObjectUtil::LoadAsset(const std::string& path, const std::type_info& type) {
  session::AssetProvider& provider = session::AssetProvider::GetInstance();
  // A holder that is found decides the result, even when it keeps nothing: the typed load runs
  // only when no holder is at the path.
  if (auto holder = provider.Load<ObjectHolderAsset>(path)) return holder->GetHeld();
  return provider.Load(path, type);
}

namespace {
PhysicsObjectUtil::ViewTally viewTally;

bool HasMesh(const engine::GameObject& object) {
  // Skinned renderers alone are looked at, so a view drawn by other renderers counts in spawned
  // but not in withMeshes.
  for (const engine::Ref<engine::SkinnedMeshRenderer>& renderer :
       object.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
    if (renderer->sharedMesh) return true;
  }
  return false;
}

template <class T>
engine::Ref<T> SpawnPrefab(const std::string& path, engine::Vector3 position, engine::Quaternion rotation,
                           const char* what) {
  const std::string name = PhysicsObjectUtil::EnsurePrefab(path);
  if (name.empty()) return nullptr;
  engine::Ref<T> component = render::PrefabSpawner::Spawn<T>(name, nullptr, position, rotation, false);
  if (!component) {
    Log::Error("PhysicsObjectUtil: the prefab " + name + " has no " + what);
    return component;
  }
  // A pooled model's prefab is registered without meshes; each instance takes its own.
  render::ModelLoader::AttachLodMeshesIfModel(name, component->gameObject(), render::ModelLoader::kSourceBattle);
  return component;
}
}  // namespace

engine::Ref<PhysicsObjectView> PhysicsObjectUtil::SpawnView(const std::string& path, engine::Vector3 position,
                                                            engine::Quaternion rotation) {
  engine::Ref<PhysicsObjectView> view = SpawnPrefab<PhysicsObjectView>(path, position, rotation, "scene object view");
  if (view) {
    ++viewTally.spawned;
    if (HasMesh(*view->gameObject())) ++viewTally.withMeshes;
  }
  return view;
}

const PhysicsObjectUtil::ViewTally& PhysicsObjectUtil::GetViewTally() { return viewTally; }

engine::Ref<PhysicsObjectBody> PhysicsObjectUtil::SpawnBody(const std::string& path, engine::Vector3 position,
                                                            engine::Quaternion rotation) {
  return SpawnPrefab<PhysicsObjectBody>(path, position, rotation, "physics body");
}

void PhysicsObjectUtil::Launch(PhysicsObjectBody* body, ViewedSceneObject* model, engine::Vector3 position,
                               engine::Quaternion rotation, engine::Vector3 direction) {
  if (!body || !model || !model->GetData()) return;
  auto table = config::ConfigTables::GetThrowableTable();
  const config::ThrowableRow* row = table ? table->GetRow(model->GetData()->GetId()) : nullptr;
  // Tested before anything is changed: without a row the body keeps its drag, pose and active
  // state.
  if (!row) {
    Log::ErrorFormat("PhysicsObjectUtil: object {0} has no throwable row {1}; it is not launched",
                     model->GetId().ToString(), model->GetData()->GetId());
    return;
  }
  engine::Ref<engine::Rigidbody> rigid = body->GetBody();
  if (rigid) rigid->SetDrag(row->GetColumn11());
  // Activation comes first because it can run OnEnable, and GroundedPhysicsBody::OnEnable freezes
  // the body when simulateOnEnable is off; after StartSimulation that would undo the launch.
  body->gameObject()->SetActive(true);
  body->StartSimulation();
  // The length of direction does not matter: (0, 0, 2) with a column value of 15 gives a velocity
  // of (0, 0, 15).
  const engine::Vector3 velocity = direction.normalized() * row->GetColumn9();
  RigidbodyUtil::Place(rigid, position, rotation, velocity);
  SetPoseCommand(model, position, rotation);
  // Submitted after the pose, so that a view which reads the model's position on becoming active,
  // as SmoothedObjectView does, can find the new one.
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
  // Taken after SetPhysical, unlike the pose above, so moving this line up would change what is
  // sent; without a rigid body it is zero.
  const engine::Vector3 velocity = rigid ? rigid->velocity() : engine::Vector3();
  if (sendPose) sendPose(model->GetId(), position, rotation.eulerAngles(), velocity);
}

}  // namespace kestrel::world
