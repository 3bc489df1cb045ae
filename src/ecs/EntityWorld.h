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
#include <type_traits>
#include <typeinfo>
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

  // Typed component operations (the record's, by entity). A dead or stale
  // entity logs one error and gets the neutral result (null, a scratch
  // default, no change). An inactive entity's record is changed directly; an
  // active one moves to the group of its new component set when a bit changed.

  template <class T>
  T* AddComponent(const EntityId& entity, std::shared_ptr<T> object) {
    const int32_t type = object ? ComponentTypeRegistry::IndexOfClass(typeid(*object)) : -1;
    return Change(entity, type, [&](EntityRecord& r) { return r.AddComponent(std::move(object)); });
  }
  template <class T>
    requires std::is_base_of_v<engine::Object, T>
  T* AddComponent(const EntityId& entity, engine::Ref<T> object) {
    const int32_t type = object ? ComponentTypeRegistry::IndexOfClass(typeid(*object.get())) : -1;
    return Change(entity, type, [&](EntityRecord& r) { return r.AddComponent(object); });
  }
  template <class T>
  T* SetComponent(const EntityId& entity, std::shared_ptr<T> object) {
    const int32_t type = object ? ComponentTypeRegistry::IndexOfClass(typeid(*object)) : -1;
    return Change(entity, type, [&](EntityRecord& r) { return r.SetComponent(std::move(object)); });
  }
  template <class T>
    requires std::is_base_of_v<engine::Object, T>
  T* SetComponent(const EntityId& entity, engine::Ref<T> object) {
    const int32_t type = object ? ComponentTypeRegistry::IndexOfClass(typeid(*object.get())) : -1;
    return Change(entity, type, [&](EntityRecord& r) { return r.SetComponent(object); });
  }
  template <class T>
  T* GetComponent(const EntityId& entity) {
    EntityRecord* r = GetRecord(entity);
    return r ? r->GetComponent<T>() : nullptr;
  }
  template <class T>
  T* TryGetComponent(const EntityId& entity) {
    EntityRecord* r = GetRecord(entity);
    return r ? r->TryGetComponent<T>() : nullptr;
  }
  template <class T>
  void RemoveComponent(const EntityId& entity) {
    Change(entity, ComponentTypeRegistry::IndexOf<T>(), [](EntityRecord& r) { r.RemoveComponent<T>(); });
  }
  template <class T>
  void TryRemoveComponent(const EntityId& entity) {
    Change(entity, ComponentTypeRegistry::IndexOf<T>(), [](EntityRecord& r) { r.TryRemoveComponent<T>(); });
  }

  template <class T>
  void AddComponentValue(const EntityId& entity, const T& value = T{}) {
    Change(entity, ComponentTypeRegistry::IndexOf<T>(), [&](EntityRecord& r) { r.AddComponentValue(value); });
  }
  template <class T>
  void SetComponentValue(const EntityId& entity, const T& value = T{}) {
    Change(entity, ComponentTypeRegistry::IndexOf<T>(), [&](EntityRecord& r) { r.SetComponentValue(value); });
  }
  template <class T>
  T& GetComponentValue(const EntityId& entity) {
    EntityRecord* r = GetRecord(entity);
    return r ? r->GetComponentValue<T>() : ComponentPool<T>::MissingValue();
  }
  template <class T>
  T& TryGetComponentValue(const EntityId& entity, bool& exists) {
    EntityRecord* r = GetRecord(entity);
    if (r) return r->TryGetComponentValue<T>(exists);
    exists = false;
    return ComponentPool<T>::MissingValue();
  }
  /// Never changes the component set, so never moves the entity.
  template <class T>
  void ReplaceComponentValue(const EntityId& entity, T value) {
    if (EntityRecord* r = GetRecord(entity)) r->ReplaceComponentValue(value);
  }
  template <class T>
  void RemoveComponentValue(const EntityId& entity) {
    Change(entity, ComponentTypeRegistry::IndexOf<T>(), [](EntityRecord& r) { r.RemoveComponentValue<T>(); });
  }
  template <class T>
  void TryRemoveComponentValue(const EntityId& entity) {
    Change(entity, ComponentTypeRegistry::IndexOf<T>(), [](EntityRecord& r) { r.TryRemoveComponentValue<T>(); });
  }
  /// Whether the entity's presence bit of T is set (active or not, value or
  /// not). A dead or stale id logs one error and answers false: callers that
  /// may hold one test IsAlive first.
  template <class T>
  bool HasComponent(const EntityId& entity) {
    EntityRecord* r = GetRecord(entity);
    return r && r->HasComponent<T>();
  }

 private:
  static constexpr size_t kChunkBits = 10;
  static constexpr size_t kChunkMask = (size_t{1} << kChunkBits) - 1;

  // A change adds or removes at most the one type it names; returns what the record's operation does.
  template <class F>
  auto Change(const EntityId& entity, int32_t type, F&& change) -> decltype(change(std::declval<EntityRecord&>())) {
    using R = decltype(change(std::declval<EntityRecord&>()));
    EntityRecord* r = GetRecord(entity);
    if (!r) return R();
    if (!r->Active()) return change(*r);
    int version = r->Mask().Version();
    EntityGroup* old = GroupOf(entity);
    if constexpr (std::is_void_v<R>) {
      change(*r);
      if (r->Mask().Version() != version) MoveToggled(old, type, *r, entity);
    } else {
      R result = change(*r);
      if (r->Mask().Version() != version) MoveToggled(old, type, *r, entity);
      return result;
    }
  }
  void MoveToggled(EntityGroup* oldGroup, int32_t type, const EntityRecord& record, const EntityId& entity);
  void Relocate(EntityGroup* oldGroup, const ComponentBitSet& mask, const EntityId& entity);
  void AddEntityToGroup(EntityGroup& group, int32_t index);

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

}  // namespace kestrel::ecs
