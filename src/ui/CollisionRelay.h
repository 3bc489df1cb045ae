#pragma once
// Hands an object's collision messages to subscribers that are not engine
// components (the thrown objects' wrappers). A raise runs over the list as it
// was when the message came, so a handler may unsubscribe itself.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/physics/Collision.h"

namespace kestrel::ui {

class CollisionRelay final : public engine::Behaviour {
 public:
  using Handler = std::function<void(const engine::Collision&)>;

  /// A token that removes the handler again.
  int AddCollision(Handler handler) {
    auto next = std::make_shared<List>(handlers_ ? *handlers_ : List());
    next->emplace_back(++lastToken_, std::move(handler));
    handlers_ = std::move(next);
    return lastToken_;
  }
  void RemoveCollision(int token) {
    if (!handlers_) return;
    auto next = std::make_shared<List>(*handlers_);
    std::erase_if(*next, [token](const auto& h) { return h.first == token; });
    handlers_ = std::move(next);
  }
  size_t HandlerCount() const { return handlers_ ? handlers_->size() : 0; }

  void OnCollisionEnter(const engine::Collision& collision) override {
    const std::shared_ptr<const List> hold = handlers_;
    if (!hold) return;
    for (const auto& [token, handler] : *hold) {
      if (handler) handler(collision);
    }
  }
  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<CollisionRelay>(new CollisionRelay(*this));
    copy->handlers_.reset();
    return copy;
  }

 private:
  using List = std::vector<std::pair<int, Handler>>;
  std::shared_ptr<const List> handlers_;
  int lastToken_ = 0;
};

}  // namespace kestrel::ui
