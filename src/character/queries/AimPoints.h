#pragma once
// The points a strike's aim probe may turn onto: a set keeps one aim point
// per registered collider, and the aim-target component on a collider's
// object names the set it belongs to. The component needs the collider on
// its own object. Main thread only.

#include <map>
#include <memory>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"

namespace kestrel::character {

class AimPointSet {
 public:
  /// The point follows the transform; a collider registered again takes the new point.
  void Register(const engine::Ref<engine::Collider>& collider, engine::Ref<engine::Transform> point);
  void Unregister(const engine::Collider* collider);
  /// The world point of a registered collider whose point lives; none otherwise.
  std::optional<engine::Vector3> GetAimPoint(const engine::Ref<engine::Collider>& collider) const;

 private:
  std::map<int, engine::Ref<engine::Transform>> points_;
};

class AimTarget final : public engine::Behaviour {
 public:
  std::shared_ptr<AimPointSet> set;
  /// The set, when the object still has the collider the component needs.
  const AimPointSet* GetSet() const;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AimTarget>(*this); }
};

}  // namespace kestrel::character
