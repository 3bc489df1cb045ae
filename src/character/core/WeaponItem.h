#pragma once
// The gun-type item: its weapon row and its two ammunition counts (loaded
// and spare, negative = unlimited) with the ammo flag. The reload and round
// operations only submit the new counts; the counts change when the
// submitted command runs on the battle timeline.

#include "battle/commands/Properties.h"
#include "character/core/Equipment.h"

namespace kestrel::config {
class ConfigRow95;
class WeaponRow;
}

namespace kestrel::character {

class WeaponItem : public Equipment, public battle::IProperty<battle::prop::SetAmmoCounts> {
 public:
  /// The weapon row is the equipment id's (null, logged, without one).
  WeaponItem(int32_t itemConfigId, Character* owner);

  const config::WeaponRow* GetWeaponRow() const { return weaponRow_; }
  int32_t GetLoaded() const { return loaded_; }
  int32_t GetSpare() const { return spare_; }
  bool GetAmmoFlag() const { return ammoFlag_; }

  /// The item's own aim-in and aim-out times (column 19 and 20 of its main row).
  virtual float GetBaseAimInDuration() const;
  virtual float GetBaseAimOutDuration() const;
  /// The base times scaled by the item in use's columns 15 and 16 (1 with none in use).
  float GetAimInDuration() const;
  float GetAimOutDuration() const;

  /// Fills the magazine (column 19) from the spare rounds.
  void ReloadFull();
  void LoadOneRound();
  void UseSpareRound();
  void UseLoadedRound();

  battle::AmmoRecord Get(battle::prop::SetAmmoCounts) const override { return {loaded_, spare_, ammoFlag_}; }
  void Set(battle::prop::SetAmmoCounts, const battle::AmmoRecord& r) override {
    loaded_ = r.First;
    spare_ = r.Second;
    ammoFlag_ = r.Flag;
  }
  using Equipment::Get;
  using Equipment::Set;

 protected:
  /// A weapon whose row is another id's (linked weapons).
  WeaponItem(int32_t itemConfigId, Character* owner, int32_t weaponId);

 private:
  void FindWeaponRow(int32_t weaponId);
  void Submit(int32_t loaded, int32_t spare, bool flag);
  const config::WeaponRow* weaponRow_ = nullptr;
  int32_t loaded_ = 30;
  int32_t spare_ = 200;
  bool ammoFlag_ = true;
};

/// A weapon that stands for another: its ConfigTable95 row (by equipment id)
/// names the weapon row and its enter and exit times.
class LinkedWeaponItem final : public WeaponItem {
 public:
  LinkedWeaponItem(int32_t itemConfigId, Character* owner);
  /// Null (logged at construction) without the row.
  const config::ConfigRow95* GetLinkedRow() const { return linkedRow_; }
  /// Float columns 6 and 7 of the row; 0 without it.
  float GetLinkedRowColumn6() const;
  float GetLinkedRowColumn7() const;

 private:
  const config::ConfigRow95* linkedRow_ = nullptr;
};

}  // namespace kestrel::character
