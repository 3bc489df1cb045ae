#pragma once
// Volumes made of ordinary engine colliders taken from a pool: a composite of
// several (inside every part, reached through every part) and a single one.
// Released colliders go back to the pool by their type, inactive, so zones can
// be rebuilt without making components. Main thread only.

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "core/GameObjectSingleton.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace kestrel::battle {

/// What zone users ask of a volume.
class IColliderVolume {
 public:
  virtual ~IColliderVolume() = default;
  virtual bool ContainsPoint(engine::Vector3 point) const = 0;
  virtual bool TestRay(const engine::Ray& ray, float distance) const = 0;
  /// Walks the parts (nothing is done with them).
  virtual void VisitParts() const = 0;
  /// The colliders go back to the pool.
  virtual void Dispose() = 0;
};

class ColliderPool final : public engine::Behaviour, public ComponentSingleton<ColliderPool> {
 public:
  /// A pooled collider of type T with its object active again, or a new one on a new object.
  template <class T>
  static engine::Ref<T> Get() {
    if (engine::Ref<engine::Collider> pooled = GetInstance()->Take(typeid(T))) {
      pooled->gameObject()->SetActive(true);
      return engine::Ref<T>(static_cast<T*>(pooled.get()));
    }
    return engine::GameObject::Create("PooledCollider")->AddComponent<T>();
  }
  /// Back onto the stack of its type, its object deactivated; a null or destroyed collider is logged and ignored.
  static void Release(const engine::Ref<engine::Collider>& collider);
  /// The collider drawn solid in its transform's frame (box, sphere or mesh), the gizmo colour and matrix restored.
  static void DrawColliderGizmo(const engine::Ref<engine::Collider>& collider, const engine::Color& colour);
  /// Colliders waiting of that type.
  size_t Pooled(std::type_index type) const;

  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ColliderPool>(); }

 private:
  engine::Ref<engine::Collider> Take(std::type_index type);
  std::map<std::type_index, std::vector<engine::Ref<engine::Collider>>> stacks_;
};

/// Several pooled colliders as one volume: inside or on every part, reached through every part.
class CompositeVolume final : public IColliderVolume {
 public:
  CompositeVolume() : parts_(std::make_unique<std::vector<engine::Ref<engine::Collider>>>()) {}
  void AddPart(engine::Ref<engine::Collider> collider);
  /// False without parts.
  bool ContainsPoint(engine::Vector3 point) const override;
  /// False without parts; the first part that fails ends the test.
  bool TestRay(const engine::Ray& ray, float distance) const override;
  /// The ray hits the collider within the distance, or starts inside it.
  static bool TestPart(const engine::Collider& collider, const engine::Ray& ray, float distance);
  void VisitParts() const override;
  void Dispose() override { ReleaseParts(); }
  /// Every part back to the pool; the list is dropped.
  void ReleaseParts();
  size_t PartCount() const { return parts_ ? parts_->size() : 0; }
  const engine::Collider* Part(size_t index) const;

 private:
  std::unique_ptr<std::vector<engine::Ref<engine::Collider>>> parts_;
};

/// One pooled collider as a volume.
class SingleColliderVolume final : public IColliderVolume {
 public:
  explicit SingleColliderVolume(engine::Ref<engine::Collider> collider) : collider_(std::move(collider)) {}
  bool ContainsPoint(engine::Vector3 point) const override;
  bool TestRay(const engine::Ray& ray, float distance) const override;
  void VisitParts() const override { Hook(); }
  void Hook() const {}
  void Dispose() override { Release(); }
  /// A live collider goes back to the pool; the reference is dropped either way.
  void Release();

 private:
  engine::Ref<engine::Collider> collider_;
};

}  // namespace kestrel::battle
