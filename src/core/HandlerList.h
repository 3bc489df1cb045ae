#pragma once
// Handlers kept by token for subscribers that are not engine components. A
// raise runs over the list as it stood when it began, so a handler may
// unsubscribe itself (or others) meanwhile. Main thread only.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kestrel {

/// Handlers by token; a raise calls the list as it stood when it started.
template <class... A>
class HandlerList {
 public:
  using Handler = std::function<void(A...)>;
  int Add(Handler handler) {
    auto next = std::make_shared<List>(handlers_ ? *handlers_ : List());
    next->emplace_back(++lastToken_, std::move(handler));
    handlers_ = std::move(next);
    return lastToken_;
  }
  void Remove(int token) {
    if (!handlers_) return;
    auto next = std::make_shared<List>(*handlers_);
    std::erase_if(*next, [token](const auto& h) { return h.first == token; });
    handlers_ = std::move(next);
  }
  size_t Count() const { return handlers_ ? handlers_->size() : 0; }
  void Clear() { handlers_.reset(); }
  void Raise(A... args) const {
    const std::shared_ptr<const List> hold = handlers_;
    if (!hold) return;
    for (const auto& [token, handler] : *hold) {
      if (handler) handler(args...);
    }
  }

 private:
  using List = std::vector<std::pair<int, Handler>>;
  std::shared_ptr<const List> handlers_;
  int lastToken_ = 0;
};

}  // namespace kestrel
