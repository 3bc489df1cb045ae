#pragma once
// The four arms of a crosshair pushed apart by a spread in screen pixels:
// the left and right arms horizontally, the upper and lower arms vertically,
// divided by the scale factor of the canvas above them. Main thread only.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Transform.h"

namespace kestrel::util {

class CrosshairArms final : public engine::Behaviour {
 public:
  static constexpr const char* kLeftName = "Left";
  static constexpr const char* kRightName = "Right";
  static constexpr const char* kUpName = "Up";
  static constexpr const char* kDownName = "Down";
  engine::Ref<engine::Transform> left, right, up, down;
  void SetSpread(float spread);
  float spread() const { return spread_; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new CrosshairArms(*this));
  }

 protected:
  /// Arms not set are found by name among the descendants.
  void Awake() override;

 private:
  float spread_ = 0;
};

}  // namespace kestrel::util
