#pragma once
// What the battle session asks of the object the player watches or controls
// (the focus) and of the object whose pose the battle camera follows.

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
};

class ICameraTarget {
 public:
  virtual ~ICameraTarget() = default;
  virtual void Attach(CameraPose& pose) { (void)pose; }
  virtual void Detach(CameraPose& pose) { (void)pose; }
  /// The per-frame update from the session's Update.
  virtual void UpdatePose(CameraPose& pose) { (void)pose; }
  /// Writes the final pose in the camera step.
  virtual void LateUpdatePose(CameraPose& pose) { (void)pose; }
};

}  // namespace kestrel::battle
