#pragma once
// Level components the placing and break code look for. Least forms: a destructible
// surface with its configured type and a sealed switch, the component on its
// instantiated view that points back at it, and two presence markers (a
// surface marker beside a wall that takes charges, a blocker that refuses
// them nearby), and an object's int type tag. Main thread only.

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

/// Tags a level object with an int type (its debris when broken).
class ObjectTypeTag final : public engine::Behaviour {
 public:
  int type = 0;
  int GetObjectType() const { return type; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ObjectTypeTag(*this));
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
