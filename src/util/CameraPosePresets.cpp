/*
 * Sets the camera's pose once, in Start, from the chosen preset, or records the current pose when
 * the list is empty.
 */
#include "util/CameraPosePresets.h"

#include "core/Log.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::util {

void CameraPosePresets::Start() {
  camera_ = gameObject()->GetComponent<engine::Camera>().get();
  engine::Transform& t = *transform();
  if (!presets.empty()) {
    // The negative test comes first and the size is cast to signed; index 3 of 3 presets is
    // already out of range.
    if (presetIndex < 0 || presetIndex >= static_cast<int32_t>(presets.size())) {
      Log::Error("Camera pose presets: no preset " + std::to_string(presetIndex) + " of " +
                 std::to_string(presets.size()));
      return;
    }
    const CameraPreset& preset = presets[presetIndex];
    t.SetPosition(preset.position);
    t.SetLocalEulerAngles({90.0f, 0.0f, preset.roll});
    return;
  }
  // Recorded only without presets; on the other paths both vectors keep their initial values.
  startPosition_ = t.position();
  startAngles_ = t.localEulerAngles();
  presets.reserve(10);
  CameraPreset preset;
  preset.name = kDefaultName;
  presets.push_back(preset);
}

}  // namespace kestrel::util
