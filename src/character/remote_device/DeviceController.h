#pragma once
// What a remote device (the scout car) asks of the controller that drives it:
// one is active at a time; it hears when it becomes active, stops being
// active, or the device is destroyed under it, and is updated once a frame.
// The local controller is the owner's own driving on this client; its states
// (driving, scanning) come with the operated-objects work. Main thread only.

#include <memory>

#include "engine/Vector.h"

namespace kestrel::battle {
class IBattleObject;
}  // namespace kestrel::battle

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

class DeviceMagazine;

/// A state of the owner's local driving; it names what the device's action aims at now (none by default).
class DeviceControlState {
 public:
  virtual ~DeviceControlState() = default;
  virtual battle::IBattleObject* GetActionTarget() const { return nullptr; }
};

/// What a device with a magazine drives beside the local controller. Least form: it keeps the
/// magazine and counts the mode changes it is told of (a change of mode turns its panel off).
class DeviceWeapon {
 public:
  explicit DeviceWeapon(DeviceMagazine& magazine) : magazine_(magazine) {}
  DeviceMagazine& GetMagazine() const { return magazine_; }
  void OnModeChanged() { ++modeChanges_; }
  int GetModeChanges() const { return modeChanges_; }

 private:
  DeviceMagazine& magazine_;
  int modeChanges_ = 0;
};

/// Least form: the two mode flags the device sets when the owner takes it, the driven velocity,
/// the weapon companion of a device with a magazine and the current driving state.
class LocalDeviceController final : public DeviceController {
 public:
  LocalDeviceController() : current_(&start_) {}
  void SetModes(bool first, bool second) {
    first_ = first;
    second_ = second;
  }
  bool GetFirstMode() const { return first_; }
  bool GetSecondMode() const { return second_; }
  void SetVelocity(engine::Vector3 v) { velocity_ = v; }
  engine::Vector3 GetVelocity() const { return velocity_; }
  /// A device with a magazine gets its weapon companion (once; null changes nothing).
  void SetMagazine(DeviceMagazine* magazine) {
    if (magazine && !weapon_) weapon_ = std::make_unique<DeviceWeapon>(*magazine);
  }
  DeviceWeapon* GetWeapon() const { return weapon_.get(); }
  /// Back to the first driving state (the tool item calls it once its cars are made).
  void InitStartState() { current_ = &start_; }
  DeviceControlState* GetState() const { return current_; }
  void SetState(DeviceControlState* state) { current_ = state ? state : &start_; }

 private:
  bool first_ = false;
  bool second_ = false;
  engine::Vector3 velocity_;
  std::unique_ptr<DeviceWeapon> weapon_;
  DeviceControlState start_;
  DeviceControlState* current_;
};

}  // namespace kestrel::character
