/*
 * Stores a flag word and calls its listeners after an actual change. Set, Clear and ClearAll
 * compute the new word and hand it to Assign. The listener list is an immutable shared snapshot
 * that subscribers replace whole.
 */
#include "core/FlagSet.h"

namespace kestrel {

FlagSet::FlagSet(int32_t flags, Callback<> changed)
    : flags_(flags), changed_(changed.empty() ? Shared() : std::make_shared<const Callback<>>(std::move(changed))) {}

FlagSet::FlagSet(const FlagSet& other) : flags_(other.flags_), changed_(other.changed_.load()) {}

FlagSet& FlagSet::operator=(const FlagSet& other) {
  flags_ = other.flags_;
  changed_.store(other.changed_.load());
  return *this;
}

void FlagSet::Set(int32_t mask) { Assign(flags_ | mask); }
void FlagSet::Clear(int32_t mask) { Assign(flags_ & ~mask); }
void FlagSet::ClearAll() { Assign(0); }

void FlagSet::Assign(int32_t flags) {
  // Setting bits already present stays silent: flags 5 with mask 4 give 5 again.
  if (flags == flags_) return;
  flags_ = flags;
  // The local copy keeps the list alive while it runs, even if a handler unsubscribes.
  Shared listeners = changed_.load();
  if (listeners && !listeners->empty()) (*listeners)();
}

void FlagSet::AddChanged(const Callback<>& handler) {
  Shared current = changed_.load();
  for (;;) {
    Callback<> combined = current ? *current + handler : handler;
    Shared next = combined.empty() ? Shared() : std::make_shared<const Callback<>>(std::move(combined));
    // A failed exchange reloads current, so the next pass combines with the newer list.
    if (changed_.compare_exchange_weak(current, next)) return;
  }
}

void FlagSet::RemoveChanged(const Callback<>& handler) {
  Shared current = changed_.load();
  for (;;) {
    if (!current) return;
    Callback<> rest = *current - handler;
    Shared next = rest.empty() ? Shared() : std::make_shared<const Callback<>>(std::move(rest));
    if (changed_.compare_exchange_weak(current, next)) return;
  }
}

}  // namespace kestrel
