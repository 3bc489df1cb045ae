#pragma once
// A multicast list of one-argument handlers that is raised every frame while
// its handlers come and go. Removal during an invocation only empties the slot;
// the list is compacted once the outermost invocation ends (also when a handler
// throws). Events and their handler lists come from ListPool, so creating and
// releasing them does not allocate in the steady state.
//
//   auto ev = PooledEvent<float>::Create();
//   ev->Add(onTick);
//   ev->Invoke(dt);
//   PooledEvent<float>::Release(std::move(ev));

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Callback.h"
#include "core/ListPool.h"

namespace kestrel {

template <class T>
class PooledEvent {
 public:
  using Handler = Callback<T>;
  using HandlerList = std::vector<Handler>;

  static std::unique_ptr<PooledEvent> Create() {
    std::unique_ptr<PooledEvent> ev = ListPool::Get<PooledEvent>();
    ev->handlers_ = ListPool::Get<HandlerList>();
    ev->handlers_->clear();
    ev->count_ = 0;
    ev->depth_ = 0;
    ev->needsCompaction_ = false;
    return ev;
  }

  /// Gives the handler list and the event back to their pools.
  static void Release(std::unique_ptr<PooledEvent> ev) {
    if (!ev) return;
    if (ev->handlers_) {
      ev->handlers_->clear();
      ListPool::Release(std::move(ev->handlers_));
    }
    ev->count_ = 0;
    ListPool::Release(std::move(ev));
  }

  /// An empty handler is ignored.
  void Add(const Handler& handler) {
    if (handler.empty()) return;
    handlers_->push_back(handler);
    count_ = handlers_->size();
  }

  /// Removes the first equal handler; during an invocation its slot is emptied.
  void Remove(const Handler& handler) {
    if (handler.empty()) return;
    auto it = std::find(handlers_->begin(), handlers_->end(), handler);
    if (it == handlers_->end()) return;
    if (depth_ > 0) {
      *it = Handler();
      needsCompaction_ = true;
    } else {
      handlers_->erase(it);
      count_ = handlers_->size();
    }
  }

  /// Calls every handler in order; handlers added meanwhile run in the same
  /// invocation, handlers removed meanwhile do not run if not reached yet.
  void Invoke(const T& arg) {
    ++depth_;
    struct Guard {
      PooledEvent* self;
      ~Guard() {
        if (--self->depth_ == 0 && self->needsCompaction_) self->Compact();
      }
    } guard{this};
    for (size_t i = 0; i < count_; ++i) {
      // A copy: the handler may add to the list and move its storage.
      Handler h = (*handlers_)[i];
      if (!h.empty()) h(arg);
    }
  }

  bool invoking() const { return depth_ > 0; }
  /// Slots, emptied ones included.
  size_t count() const { return count_; }
  /// Live handlers.
  size_t HandlerCount() const {
    return static_cast<size_t>(std::count_if(handlers_->begin(), handlers_->end(), [](const Handler& h) { return !h.empty(); }));
  }

 private:
  void Compact() {
    needsCompaction_ = false;
    handlers_->erase(std::remove_if(handlers_->begin(), handlers_->end(), [](const Handler& h) { return h.empty(); }),
                     handlers_->end());
    count_ = handlers_->size();
  }

  std::unique_ptr<HandlerList> handlers_;
  size_t count_ = 0;
  int depth_ = 0;
  bool needsCompaction_ = false;
};

}  // namespace kestrel
