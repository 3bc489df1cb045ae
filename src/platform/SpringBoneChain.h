#pragma once
// The spring bone-chain component of item part models, as state: nothing is
// simulated headless, but whether the chain switches itself off by camera
// distance and how often its parameters were re-read are what the game code
// changes.

#include <memory>

#include "engine/Behaviour.h"

namespace kestrel::platform {

class SpringBoneChain final : public engine::Behaviour {
 public:
  /// Whether the chain stops simulating beyond its distance from the camera.
  bool distanceDisabling = false;

  /// Re-reads the chain's stiffness, drag and radii after they changed.
  void UpdateParameters() { ++parameterUpdates_; }
  int parameterUpdateCount() const { return parameterUpdates_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SpringBoneChain(*this));
  }

 private:
  int parameterUpdates_ = 0;
};

/// Registers the chain for scene and prefab files.
void RegisterSpringBoneChain();

}  // namespace kestrel::platform
