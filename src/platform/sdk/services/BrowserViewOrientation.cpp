/*
 * Picks the orientations a screen supports and turns the device to match the configured text. The
 * constructor records the current orientation and derives the mask and rotate flag from it and the
 * text; the view callbacks then save, widen and restore that mask, and viewDidAppear triggers the
 * turn. viewDidLoad has to run before viewWillAppear, or the mask restored there is still the
 * initial 30.
 */
#include "platform/sdk/services/BrowserViewOrientation.h"

#include "platform/Device.h"

namespace kestrel::platform::sdk {

BrowserViewOrientation::BrowserViewOrientation(std::optional<std::string> configOrientation)
    : configOrientationStr_(std::move(configOrientation)),
      currentOrientation_(Device::Get().Facts().statusBarOrientation) {
  orientationMask_ = getOrientationMask();
}

uint64_t BrowserViewOrientation::getOrientationMask() {
  struct Row {
    uint64_t mask;
    bool rotate;
  };
  Row row{kMaskAllButUpsideDown, true};
  const std::string text = configOrientationStr_.value_or("");
  if (text == "all" || text == "sensor") {
    row = {kMaskAllButUpsideDown, true};
  } else if (text == "portrait") {
    row = {2, false};
  } else if (text == "landscape") {
    row = {24, true};
  } else {
    // A missing, empty or unknown text follows the recorded orientation: 3 gives mask 8 without
    // rotation, while an unlisted value keeps 26 with rotation.
    switch (currentOrientation_) {
      case 1: row = {2, false}; break;
      case 2: row = {6, true}; break;
      case 3: row = {8, false}; break;
      case 4: row = {16, false}; break;
      default: break;
    }
  }
  autoRotate_ = row.rotate;
  return row.mask;
}

void BrowserViewOrientation::changeOrientation() {
  if (!configOrientationStr_) return;
  std::string target;
  int value = 0;
  if (currentOrientation_ == 3 || currentOrientation_ == 4) {
    target = "portrait";
    value = 1;
  } else if (currentOrientation_ == 1 || currentOrientation_ == 2) {
    target = "landscape";
    value = 3;
  } else {
    return;
  }
  // Turns only between opposites: recorded 1 with "landscape" sets 3, recorded 4 with "portrait"
  // sets 1; "all" and "sensor" never match.
  if (*configOrientationStr_ != target) return;
  IDevice& device = Device::Get();
  device.SetDeviceOrientation(value);
  device.AttemptRotationToDeviceOrientation();
}

void BrowserViewOrientation::restoreOrientation() {
  IDevice& device = Device::Get();
  device.SetDeviceOrientation(currentOrientation_);
  device.AttemptRotationToDeviceOrientation();
}

void BrowserViewOrientation::viewDidLoad() { originOrientationMask_ = orientationMask_; }
void BrowserViewOrientation::viewWillAppear() { orientationMask_ = originOrientationMask_; }
void BrowserViewOrientation::viewDidAppear() { changeOrientation(); }
void BrowserViewOrientation::viewWillDisappear() {
  // Saved so that the next viewWillAppear brings the lock back.
  originOrientationMask_ = orientationMask_;
  orientationMask_ = kMaskAllButUpsideDown;
}

}  // namespace kestrel::platform::sdk
