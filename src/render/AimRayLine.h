#pragma once
// The aim ray: a line from just below and in front of the camera along the
// view, up to the first sight-blocking hit or its length (100 when set below 1).

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Geometry.h"

namespace kestrel::render {

class AimRayLine final : public engine::Behaviour {
 public:
  static constexpr float kDefaultLength = 100.0f;
  float length = 0.0f;

  /// The ray aimed straight along the view and the converging ray towards its end.
  void UpdateConvergingRay();
  const engine::Ray& ray() const { return ray_; }
  const engine::Ray& convergingRay() const { return convergingRay_; }
  float shownLength() const { return shownLength_; }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  engine::Vector3 NearPoint() const;
  engine::Vector3 SidePoint() const;
  engine::Ref<engine::Camera> camera_;
  engine::Ray ray_;
  engine::Ray convergingRay_;
  float shownLength_ = 0.0f;
  float maxLength_ = 0.0f;
};

}  // namespace kestrel::render
