#pragma once
// Level components the placing checks look for. Least forms: a destructible
// surface with its configured type and a sealed switch, the component on its
// instantiated view that points back at it, and two presence markers (a
// surface marker beside a wall that takes charges, a blocker that refuses
// them nearby). Main thread only.

#include <memory>

#include "engine/Behaviour.h"

namespace kestrel::render {

class DestructibleSurface final : public engine::Behaviour {
 public:
  int surfaceType = 0;
  /// Refuses placed charges.
  bool sealed = false;
  int GetSurfaceType() const { return surfaceType; }
  bool IsSealed() const { return sealed; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new DestructibleSurface(*this));
  }
};

class DestructibleSurfaceView final : public engine::Behaviour {
 public:
  /// None until the surface sets its view up.
  engine::Ref<DestructibleSurface> surface;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new DestructibleSurfaceView(*this));
  }
};

class ExplosiveSurfaceMarker final : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ExplosiveSurfaceMarker(*this));
  }
};

class ExplosiveBlockerMarker final : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ExplosiveBlockerMarker(*this));
  }
};

}  // namespace kestrel::render
