#pragma once
// What the battle session asks of the object the player watches or controls
// (the focus) and of the object whose pose the battle camera follows.

#include <cstdint>
#include <optional>

#include "ecs/PackedId.h"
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

}  // namespace kestrel::battle
