/*
 * Keeps the member list of one component set, the table of value addresses beside it and the runs
 * derived from that table. Joining resolves the addresses, records the position in the shared
 * placement table and extends the runs while they are valid. Removal looks the position up there
 * and either swaps in the last entry or, during a walk, leaves a hole that the end of the
 * outermost walk closes. Entities, rows and placements must change together, since a position
 * means the same member in all three.
 */
#include "ecs/EntityGroup.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "ecs/ComponentPool.h"
#include "ecs/EntityRecord.h"
#include "ecs/EntitySystem.h"

namespace kestrel::ecs {

// The columns are fixed here, in ascending type index, and set the row width for the group's whole
// life.
EntityGroup::EntityGroup(const ComponentBitSet& mask, int systemCount) : EntityGroup(systemCount) {
  mask_.emplace(mask);
  // A value type has its pool by the time a mask names it; tags and class
  // components have none and get no column.
  const auto& pools = ComponentPoolBase::Pools();
  for (int i = 0; i < mask.Length(); ++i) {
    if (mask.Get(i) && static_cast<size_t>(i) < pools.size() && pools[static_cast<size_t>(i)]) {
      columnTypes_.push_back(i);
      columnSizes_.push_back(static_cast<int32_t>(pools[static_cast<size_t>(i)]->ElementSize()));
    }
  }
}

void EntityGroup::Resolve(const SlotMap* slots) {
  const auto& pools = ComponentPoolBase::Pools();
  bool missing = false;
  for (int32_t type : columnTypes_) {
    void* address = nullptr;
    if (slots) {
      int32_t slot = slots->Find(type);
      if (slot >= 0) address = pools[static_cast<size_t>(type)]->Address(slot);
    }
    rows_.push_back(address);
    missing = missing || !address;
  }
  // Counts members, not addresses: a member lacking two of its three addresses adds one, matching
  // the single decrement in Remove.
  if (missing) ++unresolved_;
}

bool EntityGroup::Unresolved(size_t position) const {
  const size_t stride = columnTypes_.size();
  for (size_t c = 0; c < stride; ++c)
    if (!rows_[position * stride + c]) return true;
  return false;
}

// With element size 12, a value at address 1000 must be followed by one at 1012, and this must
// hold in every column. Without columns the loop finds no break, so all members form one run.
bool EntityGroup::Follows(size_t position) const {
  if (position == 0) return false;
  const size_t stride = columnTypes_.size();
  for (size_t c = 0; c < stride; ++c) {
    auto* before = static_cast<unsigned char*>(rows_[(position - 1) * stride + c]);
    auto* here = static_cast<unsigned char*>(rows_[position * stride + c]);
    if (!before || !here || before + columnSizes_[c] != here) return false;
  }
  return true;
}

void EntityGroup::RebuildRuns() {
  runs_.clear();  // keeps its capacity: a warm group rebuilds without allocating
  for (size_t i = 0; i < entities_.size(); ++i) {
    if (!runs_.empty() && Follows(i)) ++runs_.back().count;
    else runs_.push_back({static_cast<int32_t>(i), 1});
  }
  runsValid_ = true;
}

const std::vector<EntityGroup::Run>& EntityGroup::Runs() {
  static const std::vector<Run> kNone;
  // A hole or a null address cannot be walked as a plain array, so no runs are offered then.
  if (hasHoles_ || unresolved_ > 0) return kNone;
  if (!runsValid_) RebuildRuns();
  return runs_;
}

void EntityGroup::MoveEntry(size_t from, size_t to) {
  entities_[to] = entities_[from];
  const size_t stride = columnTypes_.size();
  for (size_t c = 0; c < stride; ++c) rows_[to * stride + c] = rows_[from * stride + c];
}

void EntityGroup::PopEntry() {
  entities_.pop_back();
  rows_.resize(entities_.size() * columnTypes_.size());
}

int32_t EntityGroup::Find(int32_t index) const {
  if (index < 0) return -1;
  if (placement_) {
    if (static_cast<size_t>(index) >= placement_->size()) return -1;
    const Placement& p = (*placement_)[static_cast<size_t>(index)];
    // The table entry may name another group or an old position, so it is believed only if this
    // group holds the same index there.
    if (p.group != this || p.position < 0 || static_cast<size_t>(p.position) >= entities_.size()) return -1;
    return entities_[static_cast<size_t>(p.position)] == index ? p.position : -1;
  }
  auto it = std::find(entities_.begin(), entities_.end(), index);
  return it == entities_.end() ? -1 : static_cast<int32_t>(it - entities_.begin());
}

void EntityGroup::Place(int32_t index, int32_t position) {
  if (!placement_ || index < 0) return;
  if (static_cast<size_t>(index) >= placement_->size()) placement_->resize(static_cast<size_t>(index) + 1);
  (*placement_)[static_cast<size_t>(index)] = {this, position};
}

void EntityGroup::Unplace(int32_t index) {
  if (!placement_ || index < 0 || static_cast<size_t>(index) >= placement_->size()) return;
  Placement& p = (*placement_)[static_cast<size_t>(index)];
  // An entity already placed in another group keeps that newer placement.
  if (p.group == this) p = {};
}

void EntityGroup::Add(int32_t index, const SlotMap* slots) {
  size_t position = entities_.size();
  Place(index, static_cast<int32_t>(position));
  entities_.push_back(index);
  Resolve(slots);
  ++changes_;
  // Broken runs are left for Runs to rebuild. The row must be resolved by now, because Follows
  // reads it.
  if (!runsValid_) return;
  if (!runs_.empty() && Follows(position)) ++runs_.back().count;
  else runs_.push_back({static_cast<int32_t>(position), 1});
}

void EntityGroup::Remove(int32_t index) {
  int32_t pos = Find(index);
  if (pos < 0) return;
  Unplace(index);
  // Must come before the row is nulled or overwritten, as the test reads the member's own
  // addresses.
  if (unresolved_ > 0 && Unresolved(static_cast<size_t>(pos))) --unresolved_;
  ++changes_;
  if (iterating_) {
    runsValid_ = false;
    entities_[static_cast<size_t>(pos)] = -1;
    const size_t stride = columnTypes_.size();
    for (size_t c = 0; c < stride; ++c) rows_[static_cast<size_t>(pos) * stride + c] = nullptr;
    hasHoles_ = true;
    return;
  }
  if (static_cast<size_t>(pos) + 1 == entities_.size()) {
    // The last member leaves: only the last run shrinks.
    if (runsValid_ && !runs_.empty() && --runs_.back().count == 0) runs_.pop_back();
  } else {
    runsValid_ = false;
  }
  int32_t last = entities_.back();
  MoveEntry(entities_.size() - 1, static_cast<size_t>(pos));
  PopEntry();
  // The moved entry needs its new position recorded; when the removed member was itself last,
  // nothing moved.
  if (static_cast<size_t>(pos) < entities_.size() && last >= 0) Place(last, pos);
}

void EntityGroup::ClearEntities() {
  for (int32_t index : entities_) Unplace(index);
  entities_.clear();
  rows_.clear();
  runs_.clear();
  runsValid_ = true;
  ++changes_;
  unresolved_ = 0;
}

void EntityGroup::EndIteration() {
  if (iterationDepth_ > 1) {
    --iterationDepth_;
    return;
  }
  // Also brings a call without a matching begin back to depth zero.
  iterationDepth_ = 0;
  if (hasHoles_) {
    hasHoles_ = false;
    runsValid_ = false;
    ++changes_;
    // Unordered removal of the holes: the current last entry fills a hole and
    // is tested again in its turn; the tail is cut once at the end.
    size_t end = entities_.size();
    size_t i = 0;
    // For [5, -1, 7, -1] the last -1 lands on position 1 and is tested again, then 7 lands there
    // and is placed at 1, leaving [5, 7].
    while (i < end) {
      if (entities_[i] < 0) {
        MoveEntry(end - 1, i);
        --end;
        if (i < end && entities_[i] >= 0) Place(entities_[i], static_cast<int32_t>(i));
      } else {
        ++i;
      }
    }
    entities_.resize(end);
    rows_.resize(end * columnTypes_.size());
  }
  iterating_ = false;
}

bool EntityGroup::GetSystemFlag(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= systemFlags_.size())
    throw std::out_of_range("EntityGroup: system flag " + std::to_string(i) + " out of range");
  return systemFlags_[static_cast<size_t>(i)] != 0;
}

void EntityGroup::ClearSystemFlags() { std::fill(systemFlags_.begin(), systemFlags_.end(), 0); }

bool EntityGroup::MatchesSystem(const EntityGroup& group, const EntitySystem<>& system) {
  static const ComponentBitSet kNone;
  // A group made without a mask is tested as an empty component set.
  const ComponentBitSet& mask = group.mask_ ? *group.mask_ : kNone;
  return mask.ContainsAll(system.GetAllOfMask()) && !mask.Intersects(system.GetNoneOfMask());
}

}  // namespace kestrel::ecs
