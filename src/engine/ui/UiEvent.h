#pragma once
// Runtime listener lists of interface components (a click, a value change).
// Listeners run in the order added; one added or removed during an Invoke
// takes effect from the next Invoke. A copied component starts with no
// listeners: runtime subscriptions belong to the object that made them.

#include <functional>
#include <utility>
#include <vector>

namespace kestrel::engine {

template <class... A>
class UiEvent {
 public:
  using Listener = std::function<void(A...)>;

  UiEvent() = default;
  UiEvent(const UiEvent&) {}
  UiEvent& operator=(const UiEvent&) { return *this; }

  /// Returns a token for RemoveListener.
  int AddListener(Listener listener) {
    int token = nextToken_++;
    listeners_.push_back({token, std::move(listener)});
    return token;
  }
  /// False when the token is not (or no longer) subscribed.
  bool RemoveListener(int token) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      if (it->token == token) {
        listeners_.erase(it);
        return true;
      }
    }
    return false;
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(A... args) const {
    if (listeners_.empty()) return;
    auto copy = listeners_;
    for (auto& e : copy) e.fn(args...);
  }

 private:
  struct Entry {
    int token;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int nextToken_ = 1;
};

}  // namespace kestrel::engine
