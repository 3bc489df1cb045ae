#pragma once
// A camera that takes one of a list of preset poses when it starts, looking
// straight down with the preset's roll. Without presets it keeps its pose and
// makes a one-entry list from it.

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Vector.h"

namespace kestrel::engine {
class Camera;
}

namespace kestrel::util {

struct CameraPreset {
  std::string name;
  engine::Vector3 position;
  float roll = 0;
  float valueA = 1.5f;
  float valueB = 5.0f;
};

class CameraPosePresets final : public engine::Behaviour {
 public:
  static constexpr const char* kDefaultName = "Default";
  int32_t presetIndex = 0;
  std::vector<CameraPreset> presets;

  engine::Camera* GetCamera() const { return camera_; }
  engine::Vector3 GetStartPosition() const { return startPosition_; }
  engine::Vector3 GetStartAngles() const { return startAngles_; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<CameraPosePresets>(*this); }

 protected:
  /// An index outside the list is logged and leaves the camera where it is.
  void Start() override;

 private:
  engine::Camera* camera_ = nullptr;
  engine::Vector3 startPosition_;
  engine::Vector3 startAngles_;
};

}  // namespace kestrel::util
