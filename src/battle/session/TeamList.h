#pragma once
// The list a side's interface watches during a battle: the spectate list of
// team 2 and the first-team list of team 1, each holding the scene item it
// currently targets (its marker follows it). Made at battle start; the
// character layer's battle mode service is the team-1 list of its battles.
// Main thread only.

#include <vector>

#include "ecs/PackedId.h"

namespace kestrel::battle {

class TeamList {
 public:
  enum Kind { kTeamOne = 1, kSpectate = 2 };
  explicit TeamList(Kind kind) : kind_(kind) {}
  virtual ~TeamList() = default;
  TeamList(const TeamList&) = delete;
  TeamList& operator=(const TeamList&) = delete;
  Kind GetKind() const { return kind_; }
  /// The selectable item targeted now; the zero id for none.
  ecs::PackedId GetTargetedItem() const { return targeted_; }
  void SetTargetedItem(ecs::PackedId id) { targeted_ = id; }

  /// The objects a spectator steps through (scene items, cameras), in the order added.
  void Add(ecs::PackedId id);
  void Remove(ecs::PackedId id);
  const std::vector<ecs::PackedId>& GetEntries() const { return entries_; }
  /// The entry after (before) `current`, wrapping around; the first (last)
  /// one when `current` is not listed; the zero id when no other entry exists.
  ecs::PackedId SelectNext(ecs::PackedId current) const { return Step(current, 1); }
  ecs::PackedId SelectPrevious(ecs::PackedId current) const { return Step(current, -1); }

 private:
  ecs::PackedId Step(ecs::PackedId current, int direction) const;

  Kind kind_;
  ecs::PackedId targeted_;
  std::vector<ecs::PackedId> entries_;
};

}  // namespace kestrel::battle
