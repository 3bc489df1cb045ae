#pragma once
// The rounds of a remote device that carries a weapon (a scout drone with a
// buff of effect 32 names the weapon): loaded and spare rounds from the
// weapon's row, the shot cooldown and the refill after the last loaded round.
// The refilled rounds arrive when the refill timer (battle clock) ends; firing
// stays blocked until the reload's end on engine time. The equipment row of
// the same id gives the device's speed percentage. Main thread only.

#include <cstdint>

namespace kestrel::config {
class WeaponRow;
class EquipmentRow;
}  // namespace kestrel::config

namespace kestrel::character {

class BattleTimer;
class DeviceMagazine;

/// The refill timer's completion: the magazine and the rounds it moves from spare to loaded.
struct DeviceReloadDone {
  DeviceMagazine* magazine = nullptr;
  int32_t count = 0;
  void Invoke() const;
};

class DeviceMagazine {
 public:
  /// A weapon id without a weapon row is logged and gives an empty magazine at full speed.
  explicit DeviceMagazine(int32_t weaponId);
  ~DeviceMagazine();
  DeviceMagazine(const DeviceMagazine&) = delete;
  DeviceMagazine& operator=(const DeviceMagazine&) = delete;

  bool CanFire() const;
  bool InCooldown() const;
  /// Takes one round; the last loaded one starts the refill when spare rounds remain.
  void Consume();
  int32_t GetTotalRounds() const { return spare_ + loaded_; }
  int32_t GetLoaded() const { return loaded_; }
  void SetLoaded(int32_t loaded) { loaded_ = loaded; }
  int32_t GetSpare() const { return spare_; }
  /// The magazine's size (what the device's gauge shows as its maximum).
  int32_t GetCapacity() const;
  float GetShotInterval() const;
  /// Percent of the device's base speed; 100 without an equipment row.
  int32_t GetSpeedPercent() const;
  /// The weapon icon of the equipment row; 0 without one.
  int32_t GetIconId() const;
  bool IsRefilling() const { return refill_ != nullptr; }
  /// Advances the refill timer when one runs.
  void TickReloadTimer();
  const config::WeaponRow* GetWeaponRow() const { return weapon_; }

 private:
  friend struct DeviceReloadDone;
  void FinishRefill(int32_t count);

  const config::WeaponRow* weapon_ = nullptr;
  const config::EquipmentRow* equipment_ = nullptr;
  float reloadEndTime_ = 0;
  int32_t spare_ = 0;
  BattleTimer* refill_ = nullptr;
  float nextShotTime_ = 0;
  int32_t loaded_ = 0;
};

}  // namespace kestrel::character
