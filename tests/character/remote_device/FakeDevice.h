/*
 * Stands in for a real device by backing the IRemoteDevice interface with public fields. A test
 * writes a field to set what the controllers read, and reads it back to see what they submitted
 * through the setters. Values are stored as they come, with no clamping, smoothing or
 * notification, so any limit seen in a test was applied by the code under test.
 */
#pragma once
// A remote device that keeps what its controllers submit, for the device tests.

#include "character/remote_device/RemoteDevice.h"
#include "core/PackedIdUtil.h"

namespace kestrel::character::testing {

struct FakeDevice : IRemoteDevice {
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
  engine::Quaternion aim = engine::Quaternion::identity();
  engine::Vector2 recoil;
  // Both pointers are borrowed and start null. The test sets them to objects it owns and keeps
  // those alive while the device is in use.
  const settings::ScoutDroneSettings* tool = nullptr;
  DeviceMagazine* gauge = nullptr;
  bool disabled = false;
  float maxSpeed = 3;
  int team = 0;
  int bumps = 0;
  // The id is a constant, so two fake devices in one test would share it.
  ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(9, 3, 0, 7)); }
  engine::Vector3 GetPosition() const override { return position; }
  engine::Quaternion GetRotation() const override { return rotation; }
  engine::Quaternion GetAimRotation() const override { return aim; }
  engine::Vector3 Get(battle::prop::SetPosition) const override { return position; }
  void Set(battle::prop::SetPosition, const engine::Vector3& v) override { position = v; }
  engine::Quaternion Get(battle::prop::SetRotation) const override { return rotation; }
  void Set(battle::prop::SetRotation, const engine::Quaternion& q) override { rotation = q; }
  engine::Quaternion Get(battle::prop::SetAimRotation) const override { return aim; }
  void Set(battle::prop::SetAimRotation, const engine::Quaternion& q) override { aim = q; }
  const settings::ScoutDroneSettings* GetToolSettings() const override { return tool; }
  DeviceMagazine* GetGauge() const override { return gauge; }
  bool IsDisabled() const override { return disabled; }
  float GetMaxSpeed() const override { return maxSpeed; }
  int GetTeamId() const override { return team; }
  engine::Vector2 GetRecoil() const override { return recoil; }
  // Replaces the offset and does not add to it, so a test sees the last value submitted. The aim
  // getters return aim without it.
  void SetRecoil(engine::Vector2 r) override { recoil = r; }
  void OnBump() override { ++bumps; }
  // A bare car: usable, nothing attached, looked at from outside.
  bool IsInteractable() const override { return true; }
  bool IsDestroyed() const override { return false; }
  // Shot origin and muzzle both coincide with the device's position, so no offset enters range or
  // direction sums.
  engine::Vector3 GetShotOrigin() const override { return position; }
  engine::Vector3 GetMuzzlePosition() const override { return position; }
  engine::Quaternion GetBaseAimRotation() const override { return aim; }
  IDeviceCues* GetCues() const override { return nullptr; }
  int GetOwnerSlot() const override { return 0; }
  bool IsOutsideView() const override { return true; }
  bool GetChildFlag() const override { return false; }
  float GetSpawnTime() const override { return 0; }
  DeviceController* GetActiveController() const override { return nullptr; }
  int32_t GetSoundRowId() const override { return 0; }
  bool HasStatus(int32_t) const override { return false; }
};

}  // namespace kestrel::character::testing
