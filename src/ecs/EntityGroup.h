#pragma once
// The entities whose masks are one exact component set. The world keeps one
// group per distinct mask and decides once per group which systems want it.
// While the world walks a group, removals only mark the entry (-1) so the
// walker's positions stay valid; the holes are closed after the walk.
//
// Beside the entity indices the group keeps one column per value component
// type of its mask: the address of each member's value in its pool, so a
// pass reads two dense arrays and never the records. Pool values never move,
// so an address holds while the entity keeps the component, and any change of
// the component set moves the entity to another group anyway.
//
// Entities made together usually hold consecutive pool slots, so long spans
// of members have values side by side in every column. The group keeps those
// spans (runs) so a walk can treat each as plain arrays; membership changes
// bump a counter that tells a walker to leave the run path.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ecs/ComponentBitSet.h"

namespace kestrel::ecs {

class SlotMap;

template <class... T>
class EntitySystem;

class EntityGroup {
 public:
  /// Where an entity sits in its group; one table per world, by entity index,
  /// makes membership tests and removals O(1). An entity is in at most one group.
  struct Placement {
    EntityGroup* group = nullptr;
    int32_t position = -1;
  };
  using PlacementTable = std::vector<Placement>;

  EntityGroup() = default;
  explicit EntityGroup(int systemCount) : systemFlags_(static_cast<size_t>(systemCount < 0 ? 0 : systemCount), 0) {}
  EntityGroup(const ComponentBitSet& mask, int systemCount);
  EntityGroup(const EntityGroup&) = delete;
  EntityGroup& operator=(const EntityGroup&) = delete;

  const std::vector<int32_t>& Entities() const { return entities_; }
  /// The group's own copy of the mask it was made for; none for a group made without one.
  const ComponentBitSet* Mask() const { return mask_ ? &*mask_ : nullptr; }
  bool Iterating() const { return iterating_; }
  bool HasHoles() const { return hasHoles_; }
  int Size() const { return static_cast<int>(entities_.size()); }

  bool Contains(int32_t index) const { return Find(index) >= 0; }
  /// Appends the index; the caller has checked Contains. With the entity's
  /// slot map the columns get its value addresses, otherwise null.
  void Add(int32_t index, const SlotMap* slots = nullptr);
  /// Removes the index when present (marks it -1 while iterating); otherwise nothing.
  void Remove(int32_t index);
  void ClearEntities();
  /// Walks nest (a system may walk a group the world is walking); the holes
  /// are closed when the outermost walk ends.
  void BeginIteration() {
    ++iterationDepth_;
    iterating_ = true;
  }
  void EndIteration();

  /// The column of a component type index, or -1 (tag, class or foreign type).
  int ColumnOf(int32_t typeIndex) const {
    for (size_t c = 0; c < columnTypes_.size(); ++c)
      if (columnTypes_[c] == typeIndex) return static_cast<int>(c);
    return -1;
  }
  int ColumnCount() const { return static_cast<int>(columnTypes_.size()); }
  /// Value addresses, one row of ColumnCount() per position, parallel to
  /// Entities(); a position removed during a walk has a row of nulls. The
  /// pointer moves when members join.
  void* const* Rows() const { return rows_.data(); }
  void* Address(int position, int column) const {
    return rows_[static_cast<size_t>(position) * columnTypes_.size() + static_cast<size_t>(column)];
  }
  /// Positions [start, start + count) whose value addresses step by one
  /// element in every column.
  struct Run {
    int32_t start = 0;
    int32_t count = 0;
  };
  /// The runs covering every position, rebuilt here after changes that broke
  /// them; empty while a walk has left holes or a member lacks an address.
  const std::vector<Run>& Runs();
  /// Goes up on every membership change (join, removal, compaction).
  uint32_t ChangeCount() const { return changes_; }

  /// Members whose columns miss an address (a value type's bit set without a
  /// slot); walkers take the record path while there are any.
  int UnresolvedCount() const { return unresolved_; }

  /// Used by the world: the group an entity reaches from here by toggling one
  /// component type, remembered so that changes skip the lookup by mask.
  EntityGroup* FindNeighbour(int32_t typeIndex) const {
    for (const auto& [type, group] : neighbours_)
      if (type == typeIndex) return group;
    return nullptr;
  }
  void AddNeighbour(int32_t typeIndex, EntityGroup* group) { neighbours_.emplace_back(typeIndex, group); }

  /// Throws std::out_of_range outside the flag array.
  bool GetSystemFlag(int i) const;
  /// Ignored outside the flag array.
  void SetSystemFlag(int i) {
    if (i >= 0 && static_cast<size_t>(i) < systemFlags_.size()) systemFlags_[static_cast<size_t>(i)] = 1;
  }
  void ClearSystemFlags();
  int SystemFlagCount() const { return static_cast<int>(systemFlags_.size()); }

  /// Whether the group has every component of the system's all-of mask and none of its none-of mask.
  static bool MatchesSystem(const EntityGroup& group, const EntitySystem<>& system);

  /// Used by the world: the shared placement table, and its bookkeeping flags.
  void UsePlacementTable(PlacementTable* table) { placement_ = table; }
  bool registered = false;
  bool active = false;

 private:
  int32_t Find(int32_t index) const;
  void Place(int32_t index, int32_t position);
  void Unplace(int32_t index);

  // Appends the row of a new member.
  void Resolve(const SlotMap* slots);
  void MoveEntry(size_t from, size_t to);
  void PopEntry();
  bool Unresolved(size_t position) const;
  // Whether the row at position follows the one before it in every column.
  bool Follows(size_t position) const;
  void RebuildRuns();

  std::vector<int32_t> entities_;
  std::vector<int32_t> columnTypes_;
  std::vector<void*> rows_;
  std::vector<int32_t> columnSizes_;  // element size of each column's type
  std::vector<Run> runs_;
  bool runsValid_ = true;
  uint32_t changes_ = 0;
  std::vector<std::pair<int32_t, EntityGroup*>> neighbours_;
  std::optional<ComponentBitSet> mask_;
  int iterationDepth_ = 0;
  int unresolved_ = 0;
  bool iterating_ = false;
  bool hasHoles_ = false;
  std::vector<uint8_t> systemFlags_;
  PlacementTable* placement_ = nullptr;
};

}  // namespace kestrel::ecs
