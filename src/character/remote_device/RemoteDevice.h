#pragma once
// What the controllers of a remotely viewed device (the scout drone) ask of the
// device they drive: its id, flags, settings and pose, the magazine of a car
// that carries a weapon, its recoil and the cues of its view. The world's
// scene item implements it. Main thread only.

#include <cstdint>

#include "battle/commands/Properties.h"
#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::settings {
class ScoutDroneSettings;
}

namespace kestrel::character {

class DeviceMagazine;
class DeviceController;

/// The pose of a device as its controllers read it and submit it through the command facade.
class IDevicePose : public battle::IProperty<battle::prop::SetPosition>,
                    public battle::IProperty<battle::prop::SetRotation>,
                    public battle::IProperty<battle::prop::SetAimRotation> {
 public:
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Quaternion GetRotation() const = 0;
  virtual engine::Quaternion GetAimRotation() const = 0;
};

/// The cues the local driving gives the device's view.
class IDeviceCues {
 public:
  virtual ~IDeviceCues() = default;
  virtual void OnBump() = 0;
  virtual void SetMoving(bool moving) = 0;
  virtual void PlayJumpCue() = 0;
  virtual void PlayLandingCue() = 0;
};

/// The device.
class IRemoteDevice : public IDevicePose {
 public:
  virtual ecs::PackedId GetId() const = 0;
  virtual bool IsInteractable() const = 0;
  virtual bool IsDestroyed() const = 0;
  /// A disabling status (7 or 26) on the device.
  virtual bool IsDisabled() const = 0;
  virtual const settings::ScoutDroneSettings* GetToolSettings() const = 0;
  virtual int GetTeamId() const = 0;
  /// The base speed scaled by the magazine, the slowing status and the buffs.
  virtual float GetMaxSpeed() const = 0;
  virtual DeviceMagazine* GetGauge() const = 0;
  virtual engine::Vector3 GetShotOrigin() const = 0;
  virtual engine::Vector3 GetMuzzlePosition() const = 0;
  /// The weapon's kick on the aim, degrees (x yaw, y pitch).
  virtual engine::Vector2 GetRecoil() const = 0;
  virtual void SetRecoil(engine::Vector2 recoil) = 0;
  /// The aim without the kick.
  virtual engine::Quaternion GetBaseAimRotation() const = 0;
  /// Sets the device's bump flag and cues its view.
  virtual void OnBump() = 0;
  /// The cues of the device's view; null without a view.
  virtual IDeviceCues* GetCues() const = 0;

  // What the device's view reads.
  /// The owner's player index (bits 32-39 of the id).
  virtual int GetOwnerSlot() const = 0;
  /// False while the local player looks through the device.
  virtual bool IsOutsideView() const = 0;
  virtual bool GetChildFlag() const = 0;
  /// Session time the device was put out.
  virtual float GetSpawnTime() const = 0;
  virtual DeviceController* GetActiveController() const = 0;
  /// The physics-object row id, the key of the device's sound groups.
  virtual int32_t GetSoundRowId() const = 0;
  virtual bool HasStatus(int32_t key) const = 0;
};

}  // namespace kestrel::character
