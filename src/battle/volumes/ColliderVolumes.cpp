/*
 * Lends colliders out of per-type stacks and answers point and ray tests on volumes built from
 * them. A collider comes from ColliderPool::Get, is handed to a volume, and returns through
 * Dispose, which deactivates its object until the next Get. Destroying a volume does not call
 * Dispose, so the owner has to do that first. A pooled collider keeps its old settings, and
 * whoever takes it must set them again.
 */
#include "battle/volumes/ColliderVolumes.h"

#include "core/Log.h"
#include "engine/Gizmos.h"
#include "engine/Transform.h"

namespace kestrel::battle {

using engine::Collider;
using engine::Ref;

// ---- ColliderPool ----

void ColliderPool::Release(const Ref<Collider>& collider) {
  if (!collider) {
    Log::Error("ColliderPool: a null or destroyed collider cannot go back to the pool; ignored");
    return;
  }
  // The key is the collider's actual type, not the static type of the reference; Get looks up the
  // same key and relies on it for its static_cast.
  GetInstance()->stacks_[std::type_index(typeid(*collider.get()))].push_back(collider);
  collider->gameObject()->SetActive(false);
}

Ref<Collider> ColliderPool::Take(std::type_index type) {
  auto it = stacks_.find(type);
  if (it == stacks_.end()) return {};
  auto& stack = it->second;
  while (!stack.empty()) {
    Ref<Collider> top = stack.back();
    stack.pop_back();
    if (top) return top;  // one destroyed while pooled is dropped
  }
  return {};
}

size_t ColliderPool::Pooled(std::type_index type) const {
  auto it = stacks_.find(type);
  // Counts stack entries as they are, including colliders destroyed while pooled, which leave only
  // when Take reaches them.
  return it == stacks_.end() ? 0 : it->second.size();
}

void ColliderPool::DrawColliderGizmo(const Ref<Collider>& collider, const engine::Color& colour) {
  if (!collider) return;
  const engine::Color savedColour = engine::Gizmos::color();
  const engine::Matrix4x4 savedMatrix = engine::Gizmos::matrix();
  engine::Gizmos::SetColor(colour);
  // Centre, size and radius are in the collider's local space, so the matrix places them in the
  // world.
  engine::Gizmos::SetMatrix(collider->transform()->localToWorldMatrix());
  if (const auto* box = dynamic_cast<const engine::BoxCollider*>(collider.get()))
    engine::Gizmos::DrawCube(box->center(), box->size());
  else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(collider.get()))
    engine::Gizmos::DrawSphere(sphere->center(), sphere->radius());
  else if (const auto* mesh = dynamic_cast<const engine::MeshCollider*>(collider.get()))
    engine::Gizmos::DrawMesh(mesh->sharedMesh());
  engine::Gizmos::SetMatrix(savedMatrix);
  engine::Gizmos::SetColor(savedColour);
}

// ---- CompositeVolume ----

void CompositeVolume::AddPart(Ref<Collider> collider) {
  // ReleaseParts drops the list, so a volume filled again after a release needs a new one.
  if (!parts_) parts_ = std::make_unique<std::vector<Ref<Collider>>>();
  parts_->push_back(std::move(collider));
}

const Collider* CompositeVolume::Part(size_t index) const {
  return parts_ && index < parts_->size() ? (*parts_)[index].get() : nullptr;
}

bool CompositeVolume::ContainsPoint(engine::Vector3 point) const {
  if (!parts_ || parts_->empty()) return false;
  // A point inside or on a collider is its own closest point, hence the exact comparison. One
  // destroyed part makes the whole test false.
  for (const Ref<Collider>& part : *parts_)
    if (!part || !(part->ClosestPoint(point) == point)) return false;
  return true;
}

bool CompositeVolume::TestPart(const Collider& collider, const engine::Ray& ray, float distance) {
  engine::RaycastHit hit;
  if (collider.Raycast(ray, hit, distance)) return true;
  // Accepts a ray that starts inside the collider, even when the raycast reports no hit.
  return collider.ClosestPoint(ray.origin) == ray.origin;
}

bool CompositeVolume::TestRay(const engine::Ray& ray, float distance) const {
  if (!parts_ || parts_->empty()) return false;
  // Each part is tested on its own, so the ray need not cross the space where the parts overlap.
  for (const Ref<Collider>& part : *parts_)
    if (!part || !TestPart(*part, ray, distance)) return false;
  return true;
}

void CompositeVolume::VisitParts() const {
  if (!parts_) return;
  for (const Ref<Collider>& part : *parts_) (void)part;
}

void CompositeVolume::ReleaseParts() {
  if (!parts_) return;
  for (const Ref<Collider>& part : *parts_) ColliderPool::Release(part);
  // With the list gone, a second release does nothing; otherwise the same colliders would be
  // stacked twice and could be lent to two users.
  parts_.reset();
}

// ---- SingleColliderVolume ----

bool SingleColliderVolume::ContainsPoint(engine::Vector3 point) const {
  return collider_ && collider_->ClosestPoint(point) == point;
}

bool SingleColliderVolume::TestRay(const engine::Ray& ray, float distance) const {
  return collider_ && CompositeVolume::TestPart(*collider_, ray, distance);
}

void SingleColliderVolume::Release() {
  if (collider_) ColliderPool::Release(collider_);
  collider_ = nullptr;
}

}  // namespace kestrel::battle
