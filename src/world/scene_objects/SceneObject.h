#pragma once
// The model of a networked scene object: its entity, id, pose, physics-object
// row, owner and buffs, and the view it drives. Spawning puts it in the
// battle (entity active, filed as a buff owner, marker registered, view made);
// despawning takes it out again and can be undone by a later spawn; only
// DestroyEntity is final. Markers are made for objects whose row names a
// marker asset. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "battle/buffs/BuffSet.h"
#include "battle/commands/Properties.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/context/MarkedObjects.h"
#include "battle/context/SceneObjectInterfaces.h"
#include "core/Singleton.h"
#include "ecs/EntityId.h"
#include "engine/Transform.h"

namespace kestrel::config {
class PhysicsObjectRow;
}
namespace kestrel::character {
class Character;
}

namespace kestrel::world {

/// Adds one component of its type to a new model's entity.
class IComponentInstaller {
 public:
  virtual ~IComponentInstaller() = default;
  virtual void Install(ecs::EntityId& entity) = 0;
};
using InstallerList = std::vector<std::shared_ptr<IComponentInstaller>>;

/// An installer of one value component of type C.
template <class C>
class ValueInstaller final : public IComponentInstaller {
 public:
  void Install(ecs::EntityId& entity) override;
};

class SceneObjectMarker;

/// The one-byte values kept beside the context's model table; equal when their bytes are.
struct ModelTableByte {
  uint8_t value = 0;
  friend bool operator==(ModelTableByte, ModelTableByte) = default;
};
inline constexpr ModelTableByte kModelTableBytes[3] = {{0}, {1}, {2}};

class SceneObject : public battle::ISceneObject, public battle::IBattleObject, public battle::SceneObject {
 public:
  /// Makes the entity (inactive) and runs the installers in order.
  SceneObject(ecs::PackedId id, const config::PhysicsObjectRow* data, const InstallerList* installers);
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  ecs::EntityId& GetEntityRef() override { return entity_; }
  ecs::PackedId GetId() const override { return id_; }
  /// An object made before its id is known takes it before its spawn.
  void SetId(ecs::PackedId id);
  /// The id as its raw 64 bits.
  uint64_t GetIdValue() const { return id_.value; }
  engine::Vector3 GetPosition() const override { return position_; }
  const config::PhysicsObjectRow* GetData() const override { return data_; }
  void SetData(const config::PhysicsObjectRow* data) { data_ = data; }
  battle::BuffSet* GetBuffSet() override { return buffs_.get(); }

  virtual void SetPosition(const engine::Vector3& position) { position_ = position; }

  /// Entity active, filed with the battle context, placed, marker registered, in the scene-object registry.
  void SpawnAt(const engine::Vector3& position);
  void Spawn(const engine::Vector3& position, const engine::Quaternion& rotation) override {
    (void)rotation;
    SpawnAt(position);
  }
  /// Out of the context, the marker and scene-object registries, entity inactive (still alive).
  void Despawn() override;
  void Destroy() override { DestroyEntity(); }
  void DestroyEntity();
  bool IsSpawned() const { return spawned_; }

  /// The owner player's character, looked up until found.
  character::Character* GetOwner();
  battle::IBattleCharacter* GetOwnerCharacter() override;

  void RegisterMarker();
  void UnregisterMarker();
  virtual std::shared_ptr<SceneObjectMarker> CreateMarker();

 private:
  ecs::EntityId entity_;
  ecs::PackedId id_;
  engine::Vector3 position_;
  const config::PhysicsObjectRow* data_ = nullptr;
  character::Character* owner_ = nullptr;
  std::unique_ptr<battle::BuffSet> buffs_;
  bool spawned_ = false;
};

class ViewedSceneObject : public SceneObject,
                          public battle::IScenePose,
                          public battle::ISoundTarget,
                          public battle::IProperty<battle::prop::SetPosition>,
                          public battle::IProperty<battle::prop::SetRotation>,
                          public battle::IProperty<battle::prop::SetActive> {
 public:
  ViewedSceneObject(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId,
                    const InstallerList* installers = nullptr);
  ~ViewedSceneObject() override;

  engine::Quaternion GetRotation() const override { return rotation_; }
  /// Unchanged values reach nothing; a change is stored and passed to the view.
  virtual void SetRotation(const engine::Quaternion& rotation);
  void SetPosition(const engine::Vector3& position) override;
  bool IsActive() const override { return active_; }
  /// Stored and passed to the view every time.
  virtual void SetActive(bool active);
  int32_t GetTeamId() const { return teamId_; }

  /// The bound view; null once an engine view was destroyed behind the model's back.
  battle::ISceneObjectView* GetView() const override;
  /// The bound view stays; another is bound after the old one is disposed.
  void BindView(battle::ISceneObjectView* view);
  /// Spawns the row's view at the pose unless one is bound.
  virtual void CreateView();
  engine::Ref<engine::GameObject> GetViewObject() const;
  engine::Ref<engine::Transform> GetViewTransform() const;
  void PlaySound(uint32_t soundId) override;

  void Spawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  void Despawn() override;

  engine::Vector3 Get(battle::prop::SetPosition) const override { return GetPosition(); }
  void Set(battle::prop::SetPosition, const engine::Vector3& v) override { SetPosition(v); }
  engine::Quaternion Get(battle::prop::SetRotation) const override { return GetRotation(); }
  void Set(battle::prop::SetRotation, const engine::Quaternion& q) override { SetRotation(q); }
  bool Get(battle::prop::SetActive) const override { return IsActive(); }
  void Set(battle::prop::SetActive, const bool& on) override { SetActive(on); }

 private:
  engine::Quaternion rotation_ = engine::Quaternion::identity();
  bool active_ = true;
  battle::ISceneObjectView* view_ = nullptr;
  // Set when the view is an engine component, so a destroyed one is never called.
  engine::Ref<engine::Object> viewObject_;
  bool viewIsComponent_ = false;
  int32_t teamId_ = 0;
};

/// A disposable marker of one scene object (views have their own snapshot form).
class SceneObjectMarker {
 public:
  /// Null without a target or when its row names no marker asset.
  static std::shared_ptr<SceneObjectMarker> Create(SceneObject* target);
  explicit SceneObjectMarker(SceneObject* target) : target_(target) {}
  virtual ~SceneObjectMarker() = default;

  SceneObject* GetTarget() const { return target_; }
  /// The target's position raised by the row's first (A) or second (B) marker height; zero without a target.
  virtual engine::Vector3 GetAnchorA() const;
  virtual engine::Vector3 GetAnchorB() const;
  virtual bool IsValid() const { return target_ != nullptr; }
  virtual bool IsDisposed() const { return target_ == nullptr; }
  virtual int GetOwnerSlot() const;
  virtual const config::PhysicsObjectRow* GetData() const { return target_ ? target_->GetData() : nullptr; }
  virtual std::string GetIconPath() const;
  virtual void Dispose() { target_ = nullptr; }

 private:
  SceneObject* target_ = nullptr;
};

class SceneObjectMarkerRegistry final : public Singleton<SceneObjectMarkerRegistry> {
 public:
  /// The view of the markers, refreshed with each new marker.
  static constexpr int kMarkerView = 39;

  /// Null and a taken id are ignored (the first marker stays).
  void Add(ecs::PackedId id, std::shared_ptr<SceneObjectMarker> marker);
  /// Removes and disposes; an unknown id does nothing.
  void Remove(ecs::PackedId id);
  void ForEach(const std::function<void(SceneObjectMarker&)>& action) const;
  std::shared_ptr<SceneObjectMarker> Find(ecs::PackedId id) const;
  size_t Count() const { return markers_.size(); }
  /// Forgets every marker without disposing it.
  void Clear() { markers_.clear(); }

 private:
  friend class Singleton<SceneObjectMarkerRegistry>;
  SceneObjectMarkerRegistry() { markers_.reserve(128); }
  std::unordered_map<ecs::PackedId, std::shared_ptr<SceneObjectMarker>> markers_;
};

}  // namespace kestrel::world

#include "ecs/EntityWorldHost.h"

template <class C>
void kestrel::world::ValueInstaller<C>::Install(ecs::EntityId& entity) {
  ecs::EntityWorldHost::AddComponentValue<C>(entity);
}
