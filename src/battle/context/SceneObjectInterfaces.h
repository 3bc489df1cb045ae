#pragma once
// What the battle keeps of a networked scene object's model: the model
// itself (its entity, id, pose, row and owner), its pose and view, and the two
// registries of the context that the object timeline fills: thrown-object
// entries (table A) and spawned models (table B). The models and views live in
// the world layer. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "ecs/EntityId.h"
#include "ecs/PackedId.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::config {
class PhysicsObjectRow;
}
namespace kestrel::engine {
class GameObject;
}

namespace kestrel::battle {

class IBattleCharacter;
class ISceneObjectView;

/// A scene object's model. Despawn is reversible (a replay spawns it again); Destroy is final.
class ISceneObject {
 public:
  virtual ~ISceneObject() = default;
  virtual ecs::EntityId& GetEntityRef() = 0;
  virtual ecs::PackedId GetId() const = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual const config::PhysicsObjectRow* GetData() const = 0;
  virtual void Spawn(const engine::Vector3& position, const engine::Quaternion& rotation) = 0;
  /// The owner player's character; null until it exists.
  virtual IBattleCharacter* GetOwnerCharacter() = 0;
  virtual void Destroy() = 0;
  virtual void Despawn() = 0;
};

/// The pose of a model that has a rotation, an active flag and a view.
class IScenePose {
 public:
  virtual ~IScenePose() = default;
  virtual engine::Quaternion GetRotation() const = 0;
  virtual bool IsActive() const = 0;
  virtual ISceneObjectView* GetView() const = 0;
};

/// A model's view in the scene.
class ISceneObjectView {
 public:
  virtual ~ISceneObjectView() = default;
  virtual void Bind(ISceneObject* model) = 0;
  virtual void SetActive(bool active) = 0;
  virtual void SetPosition(const engine::Vector3& position) = 0;
  virtual void SetRotation(const engine::Quaternion& rotation) = 0;
  virtual void SetSoundSwitch(int32_t group, int32_t state) = 0;
  virtual void PlaySound(uint32_t soundId) = 0;
  virtual engine::Ref<engine::GameObject> GetViewObject() const = 0;
  /// Gives the view back; nobody touches it afterwards.
  virtual void Dispose() = 0;
};

/// What plays a sound id of the sound id table on an object.
class ISoundTarget {
 public:
  virtual ~ISoundTarget() = default;
  virtual void PlaySound(uint32_t soundId) = 0;
};

/// A thrown object's entry: the object and its throwable row.
class ThrowableEntry {
 public:
  ThrowableEntry() = default;
  ThrowableEntry(ecs::PackedId objectId, int32_t throwableId) : objectId_(objectId), throwableId_(throwableId) {}
  ecs::PackedId GetObjectId() const { return objectId_; }
  void SetObjectId(ecs::PackedId id) { objectId_ = id; }
  int32_t GetThrowableId() const { return throwableId_; }
  void SetThrowableId(int32_t id) { throwableId_ = id; }

 private:
  ecs::PackedId objectId_;
  int32_t throwableId_ = 0;
};

/// Thrown-object entries by object id.
class ThrowableEntryRegistry {
 public:
  ThrowableEntryRegistry() { entries_.reserve(128); }
  /// False for null (logged) or an id already present (logged; the first entry stays).
  bool Add(std::shared_ptr<ThrowableEntry> entry);
  bool Remove(ecs::PackedId id) { return entries_.erase(id) != 0; }
  std::shared_ptr<ThrowableEntry> Find(ecs::PackedId id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second;
  }
  size_t Count() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  std::unordered_map<ecs::PackedId, std::shared_ptr<ThrowableEntry>> entries_;
};

/// Spawned models by id (not owned).
class PendingModelRegistry {
 public:
  PendingModelRegistry() { models_.reserve(128); }
  /// False for null or an id already present (logged; the first model stays).
  bool Add(ISceneObject* model);
  bool Remove(ecs::PackedId id) { return models_.erase(id) != 0; }
  ISceneObject* Find(ecs::PackedId id) const {
    auto it = models_.find(id);
    return it == models_.end() ? nullptr : it->second;
  }
  size_t Count() const { return models_.size(); }
  void Clear() { models_.clear(); }

 private:
  std::unordered_map<ecs::PackedId, ISceneObject*> models_;
};

}  // namespace kestrel::battle
