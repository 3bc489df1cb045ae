/*
 * Draws debug shapes through the engine's global gizmo state, which the drawing code saves,
 * changes and puts back. Collider outlines are drawn in the collider's local space under a matrix,
 * while range spheres take their radii from a config row and share one centre. The placement value
 * is a plain lookup through the buff table.
 */
#include "render/scene/ColliderGizmos.h"

#include "config/ConfigTables.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "config/tables/SceneObjectRules.h"
#include "config/tables/scene_object_tables.gen.h"
#include "engine/DebugDraw.h"
#include "engine/Mesh.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"

namespace kestrel::render {
namespace {

// Reused by every mesh-collider drawing, made once.
struct Scratch {
  std::vector<int> triangles;
  std::vector<engine::Vector3> vertices;
  engine::Ref<engine::Mesh> mesh;
};

// Makes the mesh on first use, and again if the reference is found empty. DontDestroyOnLoad keeps
// it across scene loads, since the static outlives any one scene.
Scratch& S() {
  static Scratch scratch;
  if (!scratch.mesh) {
    scratch.mesh = engine::Mesh::Create("ColliderGizmoMesh");
    engine::Object::DontDestroyOnLoad(scratch.mesh);
  }
  return scratch;
}

}  // namespace

void ColliderGizmos::Draw(const engine::Collider& collider, const engine::Matrix4x4& localToWorld) {
  const engine::Matrix4x4 saved = engine::Gizmos::matrix();
  engine::Gizmos::SetMatrix(localToWorld);
  if (const auto* meshCollider = dynamic_cast<const engine::MeshCollider*>(&collider)) {
    if (const engine::Mesh* source = meshCollider->sharedMesh().get()) {
      Scratch& s = S();
      // Only submesh 0 is copied, so further submeshes of the source are not outlined.
      s.triangles = source->GetTriangles(0);
      s.vertices = source->vertices();
      // Clearing first matters when the previous mesh was larger: its old triangles could
      // otherwise point past the new, shorter vertex list.
      s.mesh->Clear();
      s.mesh->SetVertices(s.vertices);
      s.mesh->SetTriangles(s.triangles, 0);
      s.mesh->RecalculateNormals();
      engine::Gizmos::DrawWireMesh(s.mesh);
    }
  } else if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider)) {
    engine::Gizmos::DrawWireCube(box->center(), box->size());
  } else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&collider)) {
    engine::Gizmos::DrawWireSphere(sphere->center(), sphere->radius());
  }
  engine::Gizmos::SetMatrix(saved);
}

void ColliderGizmos::DrawAtTransform(const engine::Collider& collider) {
  const engine::Transform* t = collider.transform().get();
  // Without a transform, local space is taken as world space.
  Draw(collider, t ? t->localToWorldMatrix() : engine::Matrix4x4::identity());
}

int PhysicsObjectRowUtil::GetPlacementValue(const config::PhysicsObjectRow& row) {
  return config::ZoneIdOf(row, config::ConfigTables::GetBuffTable().get());
}

void PhysicsObjectRowUtil::DrawRangeSpheres(int rangeRowId, engine::Vector3 center, engine::Color color) {
  auto table = config::ConfigTables::GetConfigTable68();
  const config::ConfigRow68* row = table ? table->GetRow(rangeRowId) : nullptr;
  // A missing table or row returns before the colour is touched, so there is nothing to put back.
  if (!row) return;
  const engine::Color saved = engine::Gizmos::color();
  engine::Gizmos::SetColor(color);
  for (float radius : config::DebugZoneRadii(row)) engine::Gizmos::DrawSphere(center, radius);
  engine::Gizmos::SetColor(saved);
}

}  // namespace kestrel::render
