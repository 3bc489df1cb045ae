// The built-in shapes: a mesh of unit size, a mesh renderer and the collider
// that fits, as the engine's own primitives come.
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/physics/Collider.h"

namespace kestrel::engine {

namespace {
// With 8 rings and 16 segments the sphere has 9 * 17 = 153 vertices and 8 * 16 * 2 = 256
// triangles.
constexpr int kSphereRings = 8;
constexpr int kSphereSegments = 16;

Ref<Mesh> SphereMesh() {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  for (int ring = 0; ring <= kSphereRings; ++ring) {
    const float polar = std::numbers::pi_v<float> * static_cast<float>(ring) / kSphereRings;
    // The inclusive end repeats the first column's position at the full turn, so the triangle loop
    // needs no wrap-around.
    for (int segment = 0; segment <= kSphereSegments; ++segment) {
      const float azimuth = 2 * std::numbers::pi_v<float> * static_cast<float>(segment) / kSphereSegments;
      vertices.emplace_back(0.5f * std::sin(polar) * std::cos(azimuth), 0.5f * std::cos(polar),
                            0.5f * std::sin(polar) * std::sin(azimuth));
    }
  }
  const int row = kSphereSegments + 1;
  for (int ring = 0; ring < kSphereRings; ++ring) {
    for (int segment = 0; segment < kSphereSegments; ++segment) {
      // Here b lies one ring below a. Ring 1, segment 2 gives a = 19 and b = 36, hence triangles
      // 19, 20, 36 and 20, 37, 36. The winding matches the cube's. At the poles a ring shrinks to
      // a point, so one triangle of each pair has practically no area.
      const int a = ring * row + segment, b = a + row;
      triangles.insert(triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  }
  Ref<Mesh> mesh = Mesh::Create("Sphere");
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

Ref<Mesh> CubeMesh() {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  // Four corners per face so that each face could carry its own normal.
  const Vector3 axes[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
  for (int axis = 0; axis < 3; ++axis) {
    // The cyclic choice makes u cross v point along the positive axis for all three axes, so one
    // winding per side is enough.
    const Vector3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
    for (float side : {-0.5f, 0.5f}) {
      const Vector3 centre = axes[axis] * side;
      // Taken before the corners are added. They follow as (-u, -v), (-u, +v), (+u, -v), (+u, +v),
      // so first and first + 3 are the diagonal both triangles share.
      const int first = static_cast<int>(vertices.size());
      for (float du : {-0.5f, 0.5f})
        for (float dv : {-0.5f, 0.5f}) vertices.push_back(centre + u * du + v * dv);
      // Clockwise seen from outside.
      if (side > 0) {
        triangles.insert(triangles.end(), {first, first + 3, first + 1, first, first + 2, first + 3});
      } else {
        triangles.insert(triangles.end(), {first, first + 1, first + 3, first, first + 3, first + 2});
      }
    }
  }
  Ref<Mesh> mesh = Mesh::Create("Cube");
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}
}  // namespace

// Any type other than Sphere gives a cube. Each call builds its own mesh, so changing one
// primitive's mesh leaves the others alone.
Ref<GameObject> GameObject::CreatePrimitive(PrimitiveType type) {
  const bool sphere = type == PrimitiveType::Sphere;
  Ref<GameObject> go = Create(sphere ? "Sphere" : "Cube");
  go->AddComponent<MeshFilter>()->sharedMesh = sphere ? SphereMesh() : CubeMesh();
  // One material slot holding an empty reference.
  go->AddComponent<MeshRenderer>()->SetSharedMaterials(std::vector<Ref<Material>>(1));
  if (sphere) {
    // No size is passed, so the collider defaults must match the meshes: radius 0.5 here and edge
    // length 1 for the box.
    go->AddComponent<SphereCollider>();
  } else {
    go->AddComponent<BoxCollider>();
  }
  return go;
}

}  // namespace kestrel::engine
