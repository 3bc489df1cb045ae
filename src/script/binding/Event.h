#pragma once
// A multicast event that C++ and scripts add handlers to. Adding and removing
// are thread-safe (copy-on-write under a small lock); Invoke runs over a
// snapshot, so handlers may add or remove handlers while it runs.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrel::script::binding {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  /// Adds a handler; `identity` (optional) lets a later Remove find it by value.
  int Add(Handler handler, const void* identity = nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto next = std::make_shared<List>(list_ ? *list_ : List());
    int id = ++lastId_;
    next->push_back(Entry{id, identity, std::make_shared<Handler>(std::move(handler))});
    list_ = std::move(next);
    return id;
  }
  bool Remove(int id) {
    return RemoveIf([id](const auto& e) { return e.id == id; });
  }
  /// Removes the handler added last under this identity.
  bool RemoveByIdentity(const void* identity) {
    if (!identity) return false;
    return RemoveIf([identity](const auto& e) { return e.identity == identity; });
  }
  void RemoveAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    list_.reset();
  }
  size_t Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_ ? list_->size() : 0;
  }
  void Invoke(Args... args) const {
    std::shared_ptr<const List> snapshot;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      snapshot = list_;
    }
    if (!snapshot) return;
    for (const auto& e : *snapshot) (*e.handler)(args...);
  }

 private:
  struct Entry {
    int id;
    const void* identity;
    std::shared_ptr<Handler> handler;
  };
  using List = std::vector<Entry>;

  template <class P>
  bool RemoveIf(P pred) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!list_) return false;
    auto it = std::find_if(list_->rbegin(), list_->rend(), pred);
    if (it == list_->rend()) return false;
    auto next = std::make_shared<List>(*list_);
    next->erase(next->begin() + (std::distance(it, list_->rend()) - 1));
    list_ = std::move(next);
    return true;
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_;
  int lastId_ = 0;
};

}  // namespace kestrel::script::binding
