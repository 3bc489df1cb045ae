#pragma once
// What the battle session asks of the object the player watches or controls
// (the focus) and of the object whose pose the battle camera follows.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class CameraPose;
class ICameraTarget;

class IFocusTarget {
 public:
  virtual ~IFocusTarget() = default;
  virtual ICameraTarget* GetCameraTarget() = 0;
  virtual void OnFocusEnter() {}
  /// Once per frame while focused.
  virtual void OnFocusUpdate() {}
  virtual void OnFocusExit() {}
  /// What the session asks of an object just before it is made the focus again.
  virtual void PrepareFocus() {}
  /// The view kind the focus controls (ICameraTarget's kinds; 0 for none).
  virtual int GetFocusKind() const { return 0; }
  /// A focus made for a controlled device (a round start leaves it).
  virtual bool IsDeviceFocus() const { return false; }
  /// Where the watched object faces (a character's aim, an item's or prop's
  /// forward axis); none where it has no direction.
  virtual std::optional<engine::Vector3> GetForward() const { return std::nullopt; }
};

class ICameraTarget {
 public:
  /// What the camera follows: a character agent's view, a controllable device's, a prop used as a device.
  enum ViewKind { kOtherView = 0, kCharacterView = 1, kDeviceView = 2, kPropView = 3 };

  virtual ~ICameraTarget() = default;
  virtual void Attach(CameraPose& pose) { (void)pose; }
  virtual void Detach(CameraPose& pose) { (void)pose; }
  /// The per-frame update from the session's Update.
  virtual void UpdatePose(CameraPose& pose) { (void)pose; }
  /// Writes the final pose in the camera step.
  virtual void LateUpdatePose(CameraPose& pose) { (void)pose; }

  virtual int GetViewKind() const { return kOtherView; }
  /// The character's network id (character views).
  virtual int32_t GetViewCharacterId() const { return 0; }
  /// The device's or prop's id (device and prop views).
  virtual ecs::PackedId GetViewObjectId() const { return {}; }
};

/// A device the player can control (a drone, a camera): where its motion body
/// stands and the view value its focus shows.
class IFocusDevice {
 public:
  virtual ~IFocusDevice() = default;
  virtual engine::Vector3 GetFocusPosition() const = 0;
  virtual engine::Quaternion GetFocusRotation() const = 0;
  virtual int GetFocusViewValue() const { return 0; }
};

/// The focus of a controlled device: the camera takes the device's pose; the
/// end callback runs once, when the focus moves elsewhere.
class DeviceFocus final : public IFocusTarget, public ICameraTarget {
 public:
  DeviceFocus(engine::Vector3 position, engine::Quaternion rotation, int viewValue, std::function<void()> onEnd)
      : position_(position), rotation_(rotation), viewValue_(viewValue), onEnd_(std::move(onEnd)) {}

  ICameraTarget* GetCameraTarget() override { return this; }
  void OnFocusExit() override {
    if (auto end = std::exchange(onEnd_, nullptr)) end();
  }
  int GetFocusKind() const override { return kDeviceView; }
  bool IsDeviceFocus() const override { return true; }
  std::optional<engine::Vector3> GetForward() const override { return rotation_ * engine::Vector3(0, 0, 1); }

  void Attach(CameraPose& pose) override;
  void UpdatePose(CameraPose& pose) override;
  int GetViewKind() const override { return kDeviceView; }

  const engine::Vector3& GetPosition() const { return position_; }
  const engine::Quaternion& GetRotation() const { return rotation_; }
  int GetViewValue() const { return viewValue_; }

 private:
  engine::Vector3 position_;
  engine::Quaternion rotation_;
  int viewValue_ = 0;
  std::function<void()> onEnd_;
};

/// The run's looks through a controlled device, for the summary: focuses made and ended.
struct DeviceFocusTally {
  int focused = 0;
  int ended = 0;
};

DeviceFocusTally& GetDeviceFocusTally();

}  // namespace kestrel::battle
