#pragma once
// The sighting marker of a scene variant: the points the local player must
// see to report the variant, and whether its sighting is settled (reported
// and accepted, so nobody looks for it any more). Main thread only.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Transform.h"

namespace kestrel::battle {

class VariantMarker final : public engine::Behaviour {
 public:
  bool IsSettled() const { return settled_; }
  void SetSettled(bool settled) { settled_ = settled; }
  const std::vector<engine::Ref<engine::Transform>>& GetSightPoints() const { return sightPoints; }
  std::vector<engine::Ref<engine::Transform>>& SightPoints() { return sightPoints; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<VariantMarker>(*this); }

  /// Set in the scene: the marker's sight points.
  std::vector<engine::Ref<engine::Transform>> sightPoints;

 private:
  bool settled_ = false;
};

}  // namespace kestrel::battle
