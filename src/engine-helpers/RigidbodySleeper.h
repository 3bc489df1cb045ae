#pragma once
// Puts a nearly resting rigid body to sleep: once its speed has stayed at or
// below the threshold for `framesRequired` fixed steps in a row, the body is
// told to sleep. It ticks in the fixed step, where the body moves.

#include "engine/Behaviour.h"
#include "engine/physics/Rigidbody.h"

namespace kestrel {

class RigidbodySleeper : public engine::Behaviour {
 public:
  /// Units per second; at or below it the body counts as resting.
  float speedThreshold = 0.1f;
  /// Resting updates in a row before the body is put to sleep.
  int framesRequired = 2;

  /// One update: nothing without a body or while it sleeps; a fast body
  /// restarts the count, a resting one adds to it and sleeps once it is enough.
  void Tick();

  const engine::Ref<engine::Rigidbody>& body() const { return body_; }
  int counter() const { return counter_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new RigidbodySleeper(*this));
  }

 protected:
  void Awake() override;
  void FixedUpdate() override { Tick(); }

 private:
  engine::Ref<engine::Rigidbody> body_;
  float thresholdSquared_ = 0;
  int counter_ = 0;
};

}  // namespace kestrel
