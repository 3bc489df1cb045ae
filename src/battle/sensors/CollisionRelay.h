#pragma once
// Hands an object's collision messages to subscribers that are not engine
// components (the thrown objects' wrappers). A raise runs over the list as it
// was when the message came, so a handler may unsubscribe itself.

#include <functional>
#include <memory>
#include <utility>

#include "core/HandlerList.h"
#include "engine/Behaviour.h"
#include "engine/physics/Collision.h"

namespace kestrel::battle {

class CollisionRelay final : public engine::Behaviour {
 public:
  using Handler = std::function<void(const engine::Collision&)>;

  /// A token that removes the handler again.
  int AddCollision(Handler handler) { return handlers_.Add(std::move(handler)); }
  void RemoveCollision(int token) { handlers_.Remove(token); }
  size_t HandlerCount() const { return handlers_.Count(); }

  void OnCollisionEnter(const engine::Collision& collision) override { handlers_.Raise(collision); }
  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<CollisionRelay>(new CollisionRelay(*this));
    copy->handlers_.Clear();
    return copy;
  }

 private:
  HandlerList<const engine::Collision&> handlers_;
};

}  // namespace kestrel::battle
