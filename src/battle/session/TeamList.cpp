/*
 * Keeps a duplicate-free list in insertion order and steps through it as a ring.
 */
#include "battle/session/TeamList.h"

#include <algorithm>

namespace kestrel::battle {

void TeamList::Add(ecs::PackedId id) {
  if (std::find(entries_.begin(), entries_.end(), id) == entries_.end()) entries_.push_back(id);
}

void TeamList::Remove(ecs::PackedId id) { std::erase(entries_, id); }

ecs::PackedId TeamList::Step(ecs::PackedId current, int direction) const {
  const auto n = static_cast<long>(entries_.size());
  auto it = std::find(entries_.begin(), entries_.end(), current);
  if (it == entries_.end()) return n == 0 ? ecs::PackedId() : (direction > 0 ? entries_.front() : entries_.back());
  if (n == 1) return {};
  // Adding n keeps a step back from index 0 non-negative: with three entries, (0 - 1 + 3) % 3 = 2,
  // the last one.
  const long i = ((it - entries_.begin()) + direction + n) % n;
  return entries_[static_cast<size_t>(i)];
}

}  // namespace kestrel::battle
