#pragma once
// The entities whose masks are one exact component set. The world keeps one
// group per distinct mask and decides once per group which systems want it.
// While the world walks a group, removals only mark the entry (-1) so the
// walker's positions stay valid; the holes are closed after the walk.

#include <cstdint>
#include <optional>
#include <vector>

#include "ecs/ComponentBitSet.h"

namespace kestrel::ecs {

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
  /// Appends the index; the caller has checked Contains.
  void Add(int32_t index);
  /// Removes the index when present (marks it -1 while iterating); otherwise nothing.
  void Remove(int32_t index);
  void ClearEntities();
  void BeginIteration() { iterating_ = true; }
  void EndIteration();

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

  std::vector<int32_t> entities_;
  std::optional<ComponentBitSet> mask_;
  bool iterating_ = false;
  bool hasHoles_ = false;
  std::vector<uint8_t> systemFlags_;
  PlacementTable* placement_ = nullptr;
};

}  // namespace kestrel::ecs
