#pragma once
// The controllers of a remotely viewed device (the scout drone). Both the
// owner's local driving and the server-driven counterpart share what is here:
// the timed scan (idle, then scanning while the gadget input is held; the
// characters the battle camera sees are reported when it completes), entering
// and leaving the control view, the rules that move the player off a lost
// device or one he is kept from by a disabling effect, and the input that
// leaves or cycles devices. The device makes one controller active at a time
// and ticks it every frame; while the player looks through the device it also
// enters it, hands it the frame's input and its control update, and exits it.
// Main thread only.

#include "character/core/StateMachine.h"
#include "character/remote_device/RemoteDevice.h"

namespace kestrel::battle {
class IBattleObject;
}  // namespace kestrel::battle

namespace kestrel::character {

class DeviceController;

/// A state of the scan: idle or scanning.
class DeviceControlState : public IState<DeviceControlState> {
 public:
  explicit DeviceControlState(DeviceController& owner) : owner_(&owner) {}
  DeviceController& GetOwner() const { return *owner_; }
  void SwitchTo();
  virtual void OnScanPressed() {}
  virtual void OnScanReleased() {}
  /// What the device's action aims at in this state (none by default).
  virtual battle::IBattleObject* GetActionTarget() const { return nullptr; }

 private:
  DeviceController* owner_;
};

using DeviceControlStateMachine = StateMachine<DeviceControlState>;

class DeviceIdleState final : public DeviceControlState {
 public:
  using DeviceControlState::DeviceControlState;
  void OnScanPressed() override;
};

class DeviceScanState final : public DeviceControlState {
 public:
  /// The sound the scan starts with, on the battle's default emitter.
  static constexpr uint32_t kScanSound = 0xB1FB0909u;
  using DeviceControlState::DeviceControlState;
  void OnEnter(DeviceControlState* previous) override;
  void OnUpdate() override;
  void OnScanReleased() override;
  float GetEndTime() const { return end_; }

 private:
  float start_ = 0, duration_ = 0, end_ = 0;
};

class DeviceController {
 public:
  static constexpr int kControlView = 16;
  static constexpr int kHiddenViews[] = {19, 12, 25};
  static constexpr int kDisabledHint = 67;
  static constexpr int kForcedOutHint = 11403;
  static constexpr int kBlockedActionKind = 2;
  /// Events by position in the game's event ids: control entered, a scan found someone.
  static constexpr int kEnterEvent = 32;
  static constexpr int kScanFoundEvent = 55;

  explicit DeviceController(IRemoteDevice& item);
  virtual ~DeviceController() = default;
  DeviceController(const DeviceController&) = delete;
  DeviceController& operator=(const DeviceController&) = delete;

  IRemoteDevice& GetItem() const { return *item_; }
  ecs::PackedId GetItemId() const { return item_->GetId(); }
  bool IsScanning() const;
  float GetScanProgress() const { return scanProgress_; }
  void SetScanProgress(float progress) { scanProgress_ = progress; }
  DeviceControlStateMachine& GetStateMachine() { return stateMachine_; }
  DeviceControlState* GetState() const { return stateMachine_.GetCurrent(); }
  DeviceIdleState& GetIdleState() { return idleState_; }
  DeviceScanState& GetScanState() { return scanState_; }
  bool IsLossHandled() const { return lossHandled_; }
  bool IsDisabledHintShown() const { return disabledHintShown_; }

  /// The device made this its active controller, or stopped doing so.
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  /// The device was lost: the forced leave counts from now (session time).
  virtual void MarkLossTime();
  /// The local player starts looking through the device.
  virtual void EnterControl();
  virtual void ExitControl();
  /// Once a frame while the device is looked through (nothing while it is not interactable).
  virtual void UpdateControl();
  /// Once a frame, looked through or not.
  virtual void TickUncontrolled() {}
  /// Once a frame while looked through: scan, leave and device cycling from the input record.
  virtual void HandleControlInput();
  virtual void OnSpareHook() {}
  /// The device was thrown.
  virtual void OnLaunch() {}

  void SetDisabledHint(bool show);
  /// The leave-device request (97).
  static void SendLeaveRequest();
  /// Editor keys: LeftAlt+Q leaves, X presses and releases the gadget.
  static void UpdateEditorKeys();

 protected:
  /// Apply what the controller holds of the body pose, then of the aim (the server's poses on
  /// the remote side; nothing on the local one).
  virtual void ApplyBodyPose() {}
  virtual void ApplyAim() {}

 private:
  void HandleLoss();
  void SwitchDevice(int step);

  DeviceControlStateMachine stateMachine_;
  float lossTime_ = 0;
  bool lossHandled_ = false;
  bool disabledHintShown_ = false;
  IRemoteDevice* item_;
  float scanProgress_ = 0;
  DeviceIdleState idleState_{*this};
  DeviceScanState scanState_{*this};
};

}  // namespace kestrel::character
