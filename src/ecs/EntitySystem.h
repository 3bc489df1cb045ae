#pragma once
// Per-frame game logic over the entities whose component set fits: every
// component of the all-of mask, none of the none-of mask. The masks are read
// once per group and must not change for the life of the world.
//
// EntitySystem<> is the base. EntitySystem<A, B> (one to four distinct value
// component types) fetches the entity's components and hands references to
// ExecuteWith, so a concrete system only writes that step:
//
//   class MoveSystem : public EntitySystem<Position, Velocity> {
//     void ExecuteWith(EntityId e, Position& p, Velocity& v) override { p.x += v.x; }
//   };
//
// Component references stay valid for the whole step, even when the step adds
// components (values never move); a step that destroys its own entity must not
// use them afterwards.

#include <tuple>
#include <type_traits>
#include <utility>

#include "ecs/ComponentTypes.h"
#include "ecs/EntityGroup.h"
#include "ecs/EntityId.h"
#include "ecs/EntityWorld.h"

namespace kestrel::ecs {

template <>
class EntitySystem<> {
 public:
  virtual ~EntitySystem() = default;
  virtual const ComponentBitSet& GetAllOfMask() const = 0;
  /// Nothing excluded unless overridden.
  virtual const ComponentBitSet& GetNoneOfMask() const { return ComponentTypeRegistry::EmptyMask(); }
  virtual void Execute(EntityId entity) = 0;
  /// Runs the system over the first n entries of a group the world is walking
  /// (entries that turn negative during the walk are skipped).
  virtual void ExecuteGroup(EntityGroup& group, int n);

  /// Position of the system's type in the world's system types.
  int Index = -1;
  /// The world that built and runs this system.
  EntityWorld* World() const { return world_; }

 private:
  friend class EntityWorld;
  EntityWorld* world_ = nullptr;
};

template <class... T>
class EntitySystem : public EntitySystem<> {
  static_assert(sizeof...(T) <= 4, "systems take one to four component types");
  static_assert(AllDistinct<T...>, "a system names a component type twice");
  static_assert((!IsClassComponent<T> && ...), "typed systems take value components");

 public:
  const ComponentBitSet& GetAllOfMask() const override {
    if constexpr (sizeof...(T) == 1) return (ComponentType<T>::GetMask(), ...);
    else return AllOf<T...>::GetMask();
  }

  void Execute(EntityId entity) override {
    EntityRecord* r = World()->GetRecord(entity);
    if (!r) return;  // logged
    ExecuteWith(entity, r->GetRef<T>()...);
  }

  void ExecuteGroup(EntityGroup& group, int n) override {
    EntityWorld& world = *World();
    const std::vector<int32_t>& entries = group.Entities();
    const int32_t types[] = {ComponentTypeRegistry::GetIndex<T>()...};
    std::tuple<ComponentPool<T>&...> pools{ComponentPool<T>::Instance()...};
    for (int i = 0; i < n && i < group.Size(); ++i) {
      int32_t index = entries[static_cast<size_t>(i)];
      if (index < 0) continue;
      Step(world, index, types, pools, std::index_sequence_for<T...>{});
    }
  }

  virtual void ExecuteWith(EntityId entity, T&... components) = 0;

 private:
  template <class U>
  static U& Ref(EntityWorld& world, int32_t index, const SlotMap& slots, int32_t type, ComponentPool<U>& pool) {
    int32_t slot = slots.Find(type);
    if (slot >= 0) [[likely]]
      return pool.Get(slot);
    return world.RecordAt(index).GetRef<U>();  // reports the missing component
  }
  template <size_t... I>
  void Step(EntityWorld& world, int32_t index, const int32_t* types, std::tuple<ComponentPool<T>&...>& pools,
            std::index_sequence<I...>) {
    const SlotMap& slots = world.SlotsAt(index);
    ExecuteWith(world.IdAt(index), Ref<T>(world, index, slots, types[I], std::get<I>(pools))...);
  }
};

}  // namespace kestrel::ecs
