#pragma once
// An orthographic camera moved with fingers: one finger pans, two pinch to
// zoom and twist to roll around the pinch centre, and every new touch is cast
// into the scene and sent up the hit object's hierarchy as "OnTouchHit" with
// the hit. In a scene that runs without the application root it starts the
// bundle cache and resource manager itself. Main thread only.

#include <memory>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Vector.h"

namespace kestrel::app {

class TouchCamera final : public engine::Behaviour {
 public:
  static constexpr const char* kTapMessage = "OnTouchHit";
  static constexpr float kTapDistance = 1000.0f;

  int32_t hitLayers = -1;

  TouchCamera() = default;
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Taps(engine::Camera& camera);
  engine::Vector3 ToWorld(const engine::Camera& camera, engine::Vector2 v) const;
  std::optional<engine::Vector2> previous_[2];
  engine::Vector2 previousVector_;
  float previousDistance_ = 0.0f;
};

}  // namespace kestrel::app
