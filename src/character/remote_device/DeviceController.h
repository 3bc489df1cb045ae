#pragma once
// What a remote device (the scout car) asks of the controller that drives it:
// one is active at a time; it hears when it becomes active, stops being
// active, or the device is destroyed under it, and is updated once a frame.
// The local controller is the owner's own driving on this client; its states
// (driving, scanning) come with the operated-objects work. Main thread only.

#include "engine/Vector.h"

namespace kestrel::character {

class DeviceController {
 public:
  virtual ~DeviceController() = default;
  virtual void Enter() {}
  virtual void Exit() {}
  virtual void OnDeviceDestroyed() {}
  /// Once per frame with the frame's unscaled step.
  virtual void Update(float unscaledDeltaTime) { (void)unscaledDeltaTime; }
};

/// Least form: the two mode flags the device sets when the owner takes it, and the driven velocity.
class LocalDeviceController final : public DeviceController {
 public:
  void SetModes(bool first, bool second) {
    first_ = first;
    second_ = second;
  }
  bool GetFirstMode() const { return first_; }
  bool GetSecondMode() const { return second_; }
  void SetVelocity(engine::Vector3 v) { velocity_ = v; }
  engine::Vector3 GetVelocity() const { return velocity_; }

 private:
  bool first_ = false;
  bool second_ = false;
  engine::Vector3 velocity_;
};

}  // namespace kestrel::character
