#pragma once
// The list a side's interface watches during a battle: the spectate list of
// team 2 and the first-team list of team 1, each holding the scene item it
// currently targets (its marker follows it). Made at battle start; the
// character layer's battle mode service is the team-1 list of its battles.
// Main thread only.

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

 private:
  Kind kind_;
  ecs::PackedId targeted_;
};

}  // namespace kestrel::battle
