#pragma once
// The gun-type item: its weapon row and its two ammunition counts (loaded
// and spare, negative = unlimited) with the ammo flag. The reload and round
// operations only submit the new counts; the counts change when the
// submitted command runs on the battle timeline.

#include <optional>
#include <string>
#include <vector>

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
  ~WeaponItem() override;

  /// Five aim vectors the weapon code keeps, all zero at first.
  struct AimPose {
    engine::Vector2 values[5];
  };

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

  /// Takes a weapon row and starts its ammunition: a full magazine (column 19) and the rest of the
  /// total (column 21) as spare, or unlimited spare when the running battle's mode does not limit
  /// weapons (its column 17 not 0); a weapon that keeps a round chambered (column 22) takes it from
  /// the spare. Sets the part slots (column 16) and submits the counts; the item then listens once to
  /// the server's row overrides. A null row is logged and changes nothing.
  virtual void SetWeaponRow(const config::WeaponRow* row);
  /// The starting ammunition of the row again (no part slots, no new subscription).
  void ResetAmmo();
  /// The allowed part slots of a mask (1, 2, 4, 8, 16 in that order); the cursor back to 0.
  void SetPartMask(int32_t mask);
  const std::vector<int32_t>& GetPartSlots() const { return partSlots_; }
  int32_t GetPartSlotCursor() const { return partCursor_; }
  /// After a shot: a chambering weapon keeps a round chambered when it chambers by itself and rounds
  /// are loaded (taking one), otherwise one loaded round goes.
  void ConsumeRound();
  /// Rounds in the weapon (a kept chambered round counts); none while unlimited is kept as -1.
  virtual std::optional<int32_t> GetTotalRounds() const;
  std::optional<int32_t> GetSpareRounds() const { return spare_; }

  // Values of the weapon row (neutral, 0 or false, without one).
  float GetShotInterval() const;
  std::string GetColumn83() const;
  std::string GetColumn84() const;
  std::string GetColumn85() const;
  std::string GetColumn86() const;
  /// The weapon keeps a chambered round.
  bool HasColumn22() const;
  /// A shot chambers the next round by itself.
  bool HasColumn23() const;
  bool IsColumn87Off() const;
  AimPose& GetAimPose() { return aimPose_; }
  bool HasNoActiveItem() const;
  bool GetFlagB() const { return true; }
  bool GetFlagC() const { return true; }
  bool GetFlagD() const { return true; }
  /// Whether the item listens to the server's row overrides (once at most).
  bool IsListeningToOverrides() const { return overrideToken_ != 0; }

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
  /// Steps 1 to 3 of taking the row, then the submission.
  void StartAmmo(const config::WeaponRow& row);
  void StopListening();

  std::vector<int32_t> partSlots_;
  int32_t partCursor_ = 0;
  AimPose aimPose_;
  int overrideToken_ = 0;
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
