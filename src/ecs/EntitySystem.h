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
//
// A registered system's pass over a group reads the group's value columns and
// calls the concrete ExecuteWith directly (no virtual call, so the compiler can
// inline the step), unless the system overrides ExecuteGroup itself or hides
// ExecuteWith from outside callers; then the virtual path over the same
// columns serves. ForEach<A, B>(world, f) walks every group holding A and B the
// same way, for code that is not a system.

#include <tuple>
#include <type_traits>
#include <utility>

#include "ecs/ComponentTypes.h"
#include "ecs/EntityGroup.h"
#include "ecs/EntityId.h"
#include "ecs/EntityWorld.h"

namespace kestrel::ecs {

template <class... T>
struct ComponentTypeList {};

template <>
class EntitySystem<> {
 public:
  using GroupRunner = void (*)(EntitySystem<>& system, EntityGroup& group, int n);

  virtual ~EntitySystem() = default;
  virtual const ComponentBitSet& GetAllOfMask() const = 0;
  /// Nothing excluded unless overridden.
  virtual const ComponentBitSet& GetNoneOfMask() const { return ComponentTypeRegistry::EmptyMask(); }
  virtual void Execute(EntityId entity) = 0;
  /// Runs the system over the first n entries of a group the world is walking
  /// (entries that turn negative during the walk are skipped).
  virtual void ExecuteGroup(EntityGroup& group, int n);
  /// What the world calls for each group: the typed runner attached when the
  /// system was built, otherwise ExecuteGroup.
  void RunGroup(EntityGroup& group, int n) {
    if (runner_) runner_(*this, group, n);
    else ExecuteGroup(group, n);
  }
  void UseGroupRunner(GroupRunner runner) { runner_ = runner; }
  bool HasGroupRunner() const { return runner_ != nullptr; }

  /// Position of the system's type in the world's system types.
  int Index = -1;
  /// The world that built and runs this system.
  EntityWorld* World() const { return world_; }

 private:
  friend class EntityWorld;
  EntityWorld* world_ = nullptr;
  GroupRunner runner_ = nullptr;
};

namespace detail {

template <class... T, class F, size_t... I>
void WalkColumns(EntityWorld& world, EntityGroup& group, int from, int n, const int* columns, F& step,
                 std::index_sequence<I...>) {
  // The rows are read again on each entry: a step may add members (moving
  // the arrays) or remove them (nulling their rows), and n stays the bound.
  const auto stride = static_cast<size_t>(group.ColumnCount());
  const auto first = static_cast<size_t>(columns[0]);
  for (int i = from; i < n && i < group.Size(); ++i) {
    void* const* row = group.Rows() + static_cast<size_t>(i) * stride;
    if (!row[first]) continue;  // removed during this walk
    step(world.IdAt(group.Entities()[static_cast<size_t>(i)]), *static_cast<T*>(row[columns[I]])...);
  }
}

// Walks each run of the group as plain arrays, so a step the compiler can see
// through becomes a straight (often vectorised) loop. The first membership
// change a step makes hands the rest of the walk to the row walk, which
// re-reads rows and skips removed entries.
template <class... T, class F, size_t... I>
void WalkRuns(EntityWorld& world, EntityGroup& group, int n, const int* columns, F& step, std::index_sequence<I...> seq) {
  const uint32_t changes = group.ChangeCount();
  const std::vector<EntityGroup::Run>& runs = group.Runs();
  if (runs.empty()) return WalkColumns<T...>(world, group, 0, n, columns, step, seq);
  const auto stride = static_cast<size_t>(group.ColumnCount());
  const size_t runCount = runs.size();
  for (size_t r = 0; r < runCount; ++r) {
    const EntityGroup::Run run = runs[r];
    if (run.start >= n) return;
    const int32_t count = run.count < n - run.start ? run.count : n - run.start;
    void* const* row = group.Rows() + static_cast<size_t>(run.start) * stride;
    const std::tuple<T*...> base{static_cast<T*>(row[columns[I]])...};
    const int32_t* entities = group.Entities().data() + run.start;
    for (int32_t k = 0; k < count; ++k) {
      step(world.IdAt(entities[k]), std::get<I>(base)[k]...);
      if (group.ChangeCount() != changes) return WalkColumns<T...>(world, group, run.start + k + 1, n, columns, step, seq);
    }
  }
}

/// Runs step(id, T&...) over the first n entries of a group through its
/// columns; false, with nothing run, when a type has no column or a member
/// lacks an address.
template <class... T, class F>
bool WalkGroup(EntityWorld& world, EntityGroup& group, int n, F&& step) {
  if (group.UnresolvedCount() > 0) return false;
  const int columns[] = {group.ColumnOf(ComponentTypeRegistry::IndexOf<T>())...};
  for (int c : columns)
    if (c < 0) return false;
  WalkRuns<T...>(world, group, n, columns, step, std::index_sequence_for<T...>{});
  return true;
}

/// The same walk through the records, for groups the columns cannot serve.
template <class... T, class F>
void WalkRecords(EntityWorld& world, EntityGroup& group, int n, F&& step) {
  for (int i = 0; i < n && i < group.Size(); ++i) {
    const int32_t index = group.Entities()[static_cast<size_t>(i)];
    if (index < 0) continue;
    EntityRecord& record = world.RecordAt(index);
    step(world.IdAt(index), record.GetComponentValue<T>()...);
  }
}

/// Ends a walk of a group however the step leaves.
class IterationScope {
 public:
  explicit IterationScope(EntityGroup& group) : group_(group) { group_.BeginIteration(); }
  ~IterationScope() { group_.EndIteration(); }
  IterationScope(const IterationScope&) = delete;
  IterationScope& operator=(const IterationScope&) = delete;

 private:
  EntityGroup& group_;
};

}  // namespace detail

template <class... T>
class EntitySystem : public EntitySystem<> {
  static_assert(sizeof...(T) <= 4, "systems take one to four component types");
  static_assert(AllDistinct<T...>, "a system names a component type twice");
  static_assert((!IsClassComponent<T> && ...), "typed systems take value components");

 public:
  using ComponentList = ComponentTypeList<T...>;

  const ComponentBitSet& GetAllOfMask() const override { return ComponentTypeRegistry::GetMask<T...>(); }

  void Execute(EntityId entity) override {
    EntityRecord* r = World()->GetRecord(entity);
    if (!r) return;  // logged
    ExecuteWith(entity, r->GetComponentValue<T>()...);
  }

  void ExecuteGroup(EntityGroup& group, int n) override {
    auto step = [this](EntityId e, T&... components) { ExecuteWith(e, components...); };
    if (!detail::WalkGroup<T...>(*World(), group, n, step)) detail::WalkRecords<T...>(*World(), group, n, step);
  }

  virtual void ExecuteWith(EntityId entity, T&... components) = 0;
};

namespace detail {

template <class S, class... T>
void RunTypedGroup(EntitySystem<>& system, EntityGroup& group, int n) {
  S& self = static_cast<S&>(system);
  // A qualified call: the system was built as exactly S, so this is the final overrider.
  auto step = [&self](EntityId e, T&... components) { self.S::ExecuteWith(e, components...); };
  if (!WalkGroup<T...>(*self.World(), group, n, step)) WalkRecords<T...>(*self.World(), group, n, step);
}

template <class S, class... T>
void AttachTypedRunner(S& system, ComponentTypeList<T...>) {
  if constexpr (sizeof...(T) > 0) {
    constexpr bool ownGroupWalk = !std::is_same_v<decltype(&S::ExecuteGroup), void (EntitySystem<T...>::*)(EntityGroup&, int)>;
    constexpr bool callable = requires(S& s, EntityId e, T&... c) { s.S::ExecuteWith(e, c...); };
    if constexpr (!ownGroupWalk && callable) system.UseGroupRunner(&RunTypedGroup<S, T...>);
  }
}

}  // namespace detail

template <class S>
void AttachGroupRunner(S& system) {
  if constexpr (requires { typename S::ComponentList; }) detail::AttachTypedRunner(system, typename S::ComponentList{});
}

/// Runs f(EntityId, T&...) for every active entity holding all of T, group by
/// group. Entities removed during the walk are skipped from then on; those
/// added are not visited by this walk.
template <class... T, class F>
void ForEach(EntityWorld& world, F&& f) {
  static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4, "ForEach takes one to four component types");
  static_assert((!IsClassComponent<T> && ...) && (!IsTagComponent<T>::value && ...), "ForEach takes value components");
  const ComponentBitSet& mask = ComponentTypeRegistry::GetMask<T...>();
  const std::vector<EntityGroup*>& groups = world.Groups();
  const size_t count = groups.size();
  for (size_t g = 0; g < count && g < groups.size(); ++g) {
    EntityGroup& group = *groups[g];
    const int n = group.Size();
    if (n == 0 || !group.Mask() || !group.Mask()->ContainsAll(mask)) continue;
    detail::IterationScope scope(group);
    if (!detail::WalkGroup<T...>(world, group, n, f)) detail::WalkRecords<T...>(world, group, n, f);
  }
}

}  // namespace kestrel::ecs
