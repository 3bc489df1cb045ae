#pragma once
// The battle's listener object: the component marks the game object that
// hears the battle's sounds (the battle camera's). Sound code reads its
// object's position as the listener's. Main thread only.

#include "core/BattleSingleton.h"
#include "engine/GameObject.h"

namespace kestrel::battle {

class SoundListenerHolder final : public BattleSingleton<SoundListenerHolder> {
 public:
  /// The holder's game object, or null without a holder.
  static engine::Ref<engine::GameObject> GetListenerObject() {
    SoundListenerHolder* holder = GetInstance();
    return holder ? holder->gameObject() : nullptr;
  }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SoundListenerHolder(*this));
  }
};

}  // namespace kestrel::battle
