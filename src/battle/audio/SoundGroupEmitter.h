#pragma once
// Makes its object a battle sound emitter for its life (registered when it
// wakes, unregistered when it goes) and plays its config sound group on it
// when the object's event calls Play. Nothing happens once the object is gone.

#include <cstdint>
#include <memory>

#include "engine/Behaviour.h"

namespace kestrel::battle {

class SoundGroupEmitter final : public engine::Behaviour {
 public:
  /// Set in the scene or prefab.
  int32_t soundGroupId = 0;

  void Register();
  void Unregister();
  /// The group's sounds, variant 0, positional, on this object.
  void Play();
  /// Plays since start-up (diagnostics).
  static int PlayCount();

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SoundGroupEmitter(*this));
  }

 protected:
  void Awake() override { Register(); }
  void OnDestroy() override { Unregister(); }
};

}  // namespace kestrel::battle
