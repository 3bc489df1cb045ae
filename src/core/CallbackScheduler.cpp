/*
 * Each run walks a snapshot that is rebuilt from the live list only after an addition or a
 * collection, so the list itself may change under a running callback. Disposed handles are
 * gathered during the walk and pooled after it, and Add takes from that pool before it allocates.
 */
#include "core/CallbackScheduler.h"

#include <algorithm>

namespace kestrel {

namespace {
engine::Routine YieldOnce() { co_yield nullptr; }
}  // namespace

CallbackScheduler::CallbackScheduler() {
  live_.reserve(10);
  snapshot_.reserve(10);
  pool_.reserve(10);
}

ActionHandle& CallbackScheduler::Add(ActionHandle::Action action) {
  ActionHandle* handle;
  if (pool_.empty()) {
    owned_.push_back(std::make_unique<ActionHandle>(std::move(action)));
    handle = owned_.back().get();
  } else {
    handle = pool_.back();
    pool_.pop_back();
    handle->Reset();
    handle->action_ = std::move(action);
  }
  handle->removed_ = false;
  live_.push_back(handle);
  changed_ = true;
  return *handle;
}

engine::EnumeratorPtr CallbackScheduler::Init() { return YieldOnce().Share(); }

void CallbackScheduler::Update() {
  if (changed_) {
    snapshot_.assign(live_.begin(), live_.end());
    changed_ = false;
  }
  if (snapshot_.empty()) return;
  // Handles found disposed before a callback throws are still in live_ and
  // are picked up again by the next run.
  removed_.clear();
  for (ActionHandle* handle : snapshot_) {
    // Disposal only sets a flag, so a handle disposed after its turn in this walk is collected by
    // the next run.
    if (handle->removed_) {
      removed_.push_back(handle);
    } else if (handle->action_) {
      handle->action_();
    }
  }
  for (ActionHandle* handle : removed_) {
    auto it = std::find(live_.begin(), live_.end(), handle);
    if (it != live_.end()) live_.erase(it);
    changed_ = true;
    pool_.push_back(handle);
  }
  removed_.clear();
}

}  // namespace kestrel
