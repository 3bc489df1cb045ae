#pragma once
// One multicast event of the battle context. Handler lists are immutable
// values, so a raise keeps the list it started with and a handler may add or
// remove handlers (itself included) while it runs. Main thread only.

#include <cstddef>

#include "core/Handler.h"

namespace kestrel::battle {

template <class... A>
class ContextEvent {
 public:
  using HandlerType = Handler<A...>;

  void Add(const HandlerType& handler) { handlers_ = handlers_ + handler; }
  /// A handler that is not in the list leaves it unchanged.
  void Remove(const HandlerType& handler) { handlers_ = handlers_ - handler; }
  /// Calls every handler in subscription order; no handler, no call.
  void Raise(const A&... args) const {
    const HandlerType hold = handlers_;
    if (!hold.empty()) hold(args...);
  }
  void Clear() { handlers_ = HandlerType(); }
  /// Drops every handler and keeps only this one.
  void Reset(const HandlerType& handler) { handlers_ = handler; }
  bool Empty() const { return handlers_.empty(); }
  size_t Count() const { return handlers_.size(); }

 private:
  HandlerType handlers_;
};

}  // namespace kestrel::battle
