#pragma once
// The container of entities. An entity is a versioned index; its record holds
// its components. Entities with the same component set form one group; each
// group knows which systems want it, and RunSystems walks the groups once per
// frame. Main thread only.
//
// Stale ids never reach a reused slot: a slot's version goes up on every
// create and destroy (odd while live), and freed indices are reused oldest
// first. Records live in fixed chunks by index and are reused in place, so
// record pointers stay valid while their entity lives and warm worlds do not
// allocate.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ecs/ComponentBitSet.h"
#include "ecs/EntityGroup.h"
#include "ecs/EntityId.h"
#include "ecs/EntityRecord.h"
#include "ecs/IndexQueue.h"
#include "ecs/SystemTypes.h"

namespace kestrel::ecs {

class EntityWorld {
 public:
  /// Builds one system per constructible registered type, in the fixed order.
  /// Throws SystemOrderCycleError when the ordering rules form a cycle.
  EntityWorld();
  ~EntityWorld();
  EntityWorld(const EntityWorld&) = delete;
  EntityWorld& operator=(const EntityWorld&) = delete;

  /// The ordered system types (fixed by the first world).
  static const std::vector<const SystemTypeInfo*>& SystemTypes();
  /// 0 until a world is built, then the number of system types.
  static int SystemTypeCount();

  EntityId CreateEntity();
  /// Releases the entity and its components; nothing for an entity that is not alive.
  void DestroyEntity(const EntityId& entity);
  bool IsAlive(const EntityId& entity) const;
  void Activate(const EntityId& entity);
  void Deactivate(const EntityId& entity);
  /// The record of a live entity; otherwise an error is logged and null returned.
  EntityRecord* GetRecord(const EntityId& entity);
  /// The record of a live entity, or null, without a message.
  EntityRecord* FindRecord(const EntityId& entity);

  EntityGroup* GetGroup(const ComponentBitSet& mask);
  void AddToGroup(const ComponentBitSet& mask, const EntityId& entity);
  void RemoveFromGroup(const ComponentBitSet& mask, const EntityId& entity);
  void RemoveFromGroup(EntityGroup& group, const EntityId& entity);
  /// Moves an active entity whose mask changed to the group of its new mask.
  void MoveEntity(EntityGroup* oldGroup, int oldVersion, const ComponentBitSet& mask, const EntityId& entity);
  /// The group an entity sits in, or null.
  EntityGroup* GroupOf(const EntityId& entity) const;

  /// Runs every system over the entities of the groups that match it. Entities
  /// removed during a pass are skipped from then on; those added are seen next pass.
  void RunSystems();
  /// Destroys every entity at once; ids issued before stay dead.
  void Clear();

  const std::vector<std::unique_ptr<EntitySystem<>>>& Systems() const { return systems_; }
  const std::vector<EntityGroup*>& Groups() const { return groups_; }
  const std::vector<EntityGroup*>& ActiveGroups() const { return activeGroups_; }
  int RecordCount() const { return recordCount_; }
  size_t FreeIndexCount() const { return freeIndices_.Size(); }

  /// For systems walking a group: the record and id of a live index, unchecked.
  EntityRecord& RecordAt(int32_t index) { return chunks_[static_cast<size_t>(index) >> kChunkBits][static_cast<size_t>(index) & kChunkMask]; }
  const SlotMap& SlotsAt(int32_t index) const { return slotChunks_[static_cast<size_t>(index) >> kChunkBits][static_cast<size_t>(index) & kChunkMask]; }
  EntityId IdAt(int32_t index) const { return EntityId{index, versions_[static_cast<size_t>(index)]}; }

  // Typed component operations. Each follows one protocol: a dead entity logs
  // an error and nothing happens; an inactive entity's record is changed
  // directly; an active entity moves to the group of its new mask.

  template <class T>
  void AddComponent(const EntityId& entity, const T& value) {
    Change(entity, ComponentTypeRegistry::GetIndex<T>(), [&](EntityRecord& r) { r.Add(value); });
  }
  template <class T>
  void AddOrReplaceComponent(const EntityId& entity, const T& value) {
    Change(entity, ComponentTypeRegistry::GetIndex<T>(), [&](EntityRecord& r) { r.AddOrReplace(value); });
  }
  template <class T>
  void SetComponent(const EntityId& entity, const T& value) {
    AddOrReplaceComponent(entity, value);
  }
  /// Adds a class component; returns it.
  template <class T>
  std::shared_ptr<T> AddComponentObject(const EntityId& entity, std::shared_ptr<T> object) {
    Change(entity, ComponentTypeRegistry::GetIndex<T>(), [&](EntityRecord& r) { r.AddObject(object); });
    return object;
  }
  /// Adds an engine object as a class component (held by weak handle).
  template <class T>
    requires std::is_base_of_v<engine::Object, T>
  engine::Ref<T> AddComponentObject(const EntityId& entity, engine::Ref<T> object) {
    Change(entity, ComponentTypeRegistry::GetIndex<T>(), [&](EntityRecord& r) { r.AddObject(object); });
    return object;
  }
  /// Adds an engine object under an explicit type index.
  void AddComponentObjectAt(const EntityId& entity, int32_t typeIndex, engine::Ref<engine::Object> object) {
    Change(entity, typeIndex, [&](EntityRecord& r) { r.AddObjectAt(typeIndex, object); });
  }
  template <class T>
  void RemoveComponent(const EntityId& entity) {
    Change(entity, ComponentTypeRegistry::GetIndex<T>(), [](EntityRecord& r) { r.Remove<T>(); });
  }
  template <class T>
  bool HasComponent(const EntityId& entity) {
    EntityRecord* r = FindRecord(entity);
    return r && r->Has<T>();
  }
  /// The value component of T. Missing component or dead entity: an error is
  /// logged and a scratch default is handed out.
  template <class T>
  T& GetComponentValue(const EntityId& entity) {
    EntityRecord* r = GetRecord(entity);
    return r ? r->GetRef<T>() : ComponentPool<T>::MissingValue();
  }
  template <class T>
  T* TryGetComponentValue(const EntityId& entity) {
    EntityRecord* r = FindRecord(entity);
    return r ? r->TryGet<T>() : nullptr;
  }
  /// The class component of T; missing: an error is logged and null returned.
  template <class T>
  T* GetComponent(const EntityId& entity);
  template <class T>
  T* TryGetComponent(const EntityId& entity) {
    EntityRecord* r = FindRecord(entity);
    return r ? r->TryGetObject<T>() : nullptr;
  }

 private:
  static constexpr size_t kChunkBits = 10;
  static constexpr size_t kChunkMask = (size_t{1} << kChunkBits) - 1;

  // A change adds or removes at most the one type it names.
  template <class F>
  void Change(const EntityId& entity, int32_t type, F&& change) {
    EntityRecord* r = GetRecord(entity);
    if (!r) return;
    if (!r->Active()) {
      change(*r);
      return;
    }
    int version = r->Mask().Version();
    EntityGroup* old = GroupOf(entity);
    change(*r);
    if (r->Mask().Version() != version) MoveToggled(old, type, *r, entity);
  }
  void MoveToggled(EntityGroup* oldGroup, int32_t type, const EntityRecord& record, const EntityId& entity);
  void Relocate(EntityGroup* oldGroup, const ComponentBitSet& mask, const EntityId& entity);
  void AddEntityToGroup(EntityGroup& group, int32_t index);
  static void MissingObjectError(int32_t typeIndex);

  std::vector<std::unique_ptr<EntitySystem<>>> systems_;
  std::vector<std::unique_ptr<EntityRecord[]>> chunks_;
  std::vector<std::unique_ptr<SlotMap[]>> slotChunks_;  // the records' slot maps, by index
  int recordCount_ = 0;
  std::vector<int32_t> versions_;
  IndexQueue freeIndices_;
  std::vector<EntityGroup*> groups_;
  std::vector<EntityGroup*> activeGroups_;
  std::unordered_map<ComponentBitSet, std::unique_ptr<EntityGroup>, ComponentBitSetHash> groupsByMask_;
  EntityGroup::PlacementTable placement_;
  int systemCount_ = 0;
  bool running_ = false;
};

template <class T>
T* EntityWorld::GetComponent(const EntityId& entity) {
  EntityRecord* r = GetRecord(entity);
  if (!r) return nullptr;
  T* object = r->TryGetObject<T>();
  if (!object) MissingObjectError(ComponentTypeRegistry::GetIndex<T>());
  return object;
}

}  // namespace kestrel::ecs
