#pragma once
// Colliders: the shapes of the physics scene. A collider takes part while it
// is enabled and its object is active in the hierarchy. Its shape sits at
// `center` in its transform's space and scales with the transform's world
// scale (a sphere by the largest axis, a capsule's radius by the larger of
// the two axes across it). A collider belongs to the nearest Rigidbody on its
// object or above it (`attachedRigidbody`); without one it is static.

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Geometry.h"
#include "engine/Mesh.h"
#include "engine/physics/Physics.h"

namespace kestrel::engine {

class Rigidbody;
namespace detail {
struct ColliderRecord;
class PhysicsWorld;
}  // namespace detail

/// How two materials' values combine (the higher mode of the two wins).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

/// Surface values shared by colliders; changes apply to every collider using it.
class PhysicMaterial {
 public:
  std::string name;
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  /// 0: no bounce, 1: no energy lost.
  float bounciness = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

class Collider : public Component {
 public:
  ~Collider() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool IsEnabledSelf() const override { return enabled_; }
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool on);
  /// Distance at which contacts are reported (positive).
  float contactOffset() const { return contactOffset_; }
  void SetContactOffset(float offset);

  /// Null means the default material (friction 0.6, no bounce).
  const std::shared_ptr<PhysicMaterial>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material);
  /// The collider's own material: on first use a copy of the shared one.
  std::shared_ptr<PhysicMaterial> material();

  Ref<Rigidbody> attachedRigidbody() const;
  /// World box around the shape; empty (zero) while the collider is not in the scene.
  Bounds bounds() const;
  /// The point of the collider nearest to `position`; `position` itself when it
  /// lies inside. Convex shapes only: a mesh collider that is not convex logs
  /// an error and gives `position`.
  Vector3 ClosestPoint(Vector3 position) const;
  /// A ray against this collider alone (its layer and trigger flag do not matter).
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

 protected:
  Collider() = default;
  Collider(const Collider& other);
  void OnEnable() override;
  void OnDisable() override;
  /// The shape's parameters changed: rebuild it at the next sync.
  void MarkShapeChanged();
  /// The collider's place in the physics scene (null while out of it).
  detail::ColliderRecord* record() const { return record_; }

 private:
  friend class detail::PhysicsWorld;
  friend class Rigidbody;

  bool enabled_ = true;
  bool isTrigger_ = false;
  float contactOffset_ = 0.01f;
  std::shared_ptr<PhysicMaterial> material_;
  bool ownMaterial_ = false;
  detail::ColliderRecord* record_ = nullptr;  // set while in the scene
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c);
  Vector3 size() const { return size_; }
  /// Negative components count as their magnitude.
  void SetSize(Vector3 s);

 private:
  Vector3 center_;
  Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() = default;
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c);
  float radius() const { return radius_; }
  void SetRadius(float r);

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() = default;
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  /// End to end, caps included; below 2 × radius the capsule is a sphere.
  float height() const { return height_; }
  void SetHeight(float h);
  /// Axis of the capsule: 0 = x, 1 = y, 2 = z.
  int direction() const { return direction_; }
  /// Values out of 0..2 are refused with an error.
  void SetDirection(int axis);

 private:
  Vector3 center_;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

/// A triangle mesh (one-sided for rays), or the convex hull of its vertices.
/// Without a mesh, or with a mesh of no triangles, it has no shape.
class MeshCollider final : public Collider {
 public:
  MeshCollider() = default;
  Ref<Mesh> sharedMesh() const { return mesh_; }
  /// The mesh is read when the collider next enters the scene or syncs; set it
  /// again after changing the mesh's data.
  void SetSharedMesh(Ref<Mesh> mesh);
  bool convex() const { return convex_; }
  void SetConvex(bool on);

 private:
  Ref<Mesh> mesh_;
  bool convex_ = false;
};

}  // namespace kestrel::engine
