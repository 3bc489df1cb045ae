#pragma once
// Hears the battle context's despawn event for as long as it lives or until released.

#include "battle/context/ContextEvent.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {
class BattleContext;
}

namespace kestrel::character {

class DespawnSubscription {
 public:
  using IdHandler = battle::ContextEvent<ecs::PackedId>::HandlerType;

  DespawnSubscription() = default;
  /// Subscribes the handler to the active battle's context; without a battle it hears nothing.
  explicit DespawnSubscription(const IdHandler& handler);
  ~DespawnSubscription() { Release(); }
  DespawnSubscription(const DespawnSubscription&) = delete;
  DespawnSubscription& operator=(const DespawnSubscription&) = delete;

  /// Stops hearing; a second call does nothing. A context replaced since took its handlers with it,
  /// so only the context subscribed to, while it is still the active one, is touched.
  void Release();
  bool IsActive() const { return context_ != nullptr; }

 private:
  battle::BattleContext* context_ = nullptr;
  IdHandler handler_;
};

}  // namespace kestrel::character
