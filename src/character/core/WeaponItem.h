#pragma once
// The gun-type item: its weapon row and its two ammunition counts (loaded
// and spare, negative = unlimited) with the ammo flag. The reload and round
// operations only submit the new counts; the counts change when the
// submitted command runs on the battle timeline.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/commands/Properties.h"
#include "character/core/Equipment.h"
#include "character/core/WeaponPart.h"

namespace kestrel::config {
class ConfigRow90;
class ConfigRow95;
class WeaponRow;
}

namespace kestrel::character {

/// An item with attachment parts: its ConfigTable90 row (by equipment id) and
/// up to five parts by slot, made from the loadout's part list.
class AttachableItem : public Equipment {
 public:
  using PartArray = std::array<std::unique_ptr<WeaponPart>, WeaponPart::kSlots>;

  AttachableItem(int32_t itemConfigId, Character* owner);

  /// Null without a row.
  const config::ConfigRow90* GetConfigRow90() const { return row90_; }
  static int32_t GetConfigRow90Column3(const config::ConfigRow90& row);
  /// Null until parts are set up.
  PartArray* GetParts() const { return parts_.get(); }
  void SetParts(std::unique_ptr<PartArray> parts) { parts_ = std::move(parts); }
  /// The part in a slot as its class: null without parts or slot; a part of another class raises
  /// std::bad_cast.
  template <class T>
  T* GetPartAs(int slot) const {
    if (!parts_) return nullptr;
    WeaponPart* part = parts_->at(static_cast<size_t>(slot)).get();
    if (!part) return nullptr;
    return &dynamic_cast<T&>(*part);
  }
  WeaponPart* GetThirdPart() const override { return parts_ ? (*parts_)[2].get() : nullptr; }
  SlotPart1* GetSlotPart1() const { return GetPartAs<SlotPart1>(0); }
  SlotPart2* GetSlotPart2() const { return GetPartAs<SlotPart2>(1); }
  ScopePart* GetScopePart() const { return GetPartAs<ScopePart>(2); }
  SlotPart4* GetSlotPart4() const { return GetPartAs<SlotPart4>(3); }
  SlotPart5* GetSlotPart5() const { return GetPartAs<SlotPart5>(4); }

  /// A new part array from the loadout's list (nothing for an empty list): each entry's own part id,
  /// else its kind's default, the item's own variants put in place; a part id or kind without its
  /// row, or a kind outside 1 to 5, is logged and skipped.
  void SetUpParts(const net::NetArray<net::BattleData22>& parts) override;

  /// The second value is ConfigTable90's paired factor (column 12) when both items use mode 1.
  engine::Vector2 GetSpreadPairA(const Equipment* other, int32_t flags) const override;
  engine::Vector2 GetSpreadPairB(const Equipment* other, int32_t flags) const override;
  engine::Vector2 GetPairC() const { return {}; }
  engine::Vector2 GetPairD() const { return {}; }

 private:
  float PairedSecond(const Equipment* other) const;

  const config::ConfigRow90* row90_ = nullptr;
  std::unique_ptr<PartArray> parts_;
};

class WeaponItem : public AttachableItem, public battle::IProperty<battle::prop::SetAmmoCounts> {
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
  /// The aimed fields of view: the default blended towards the sight's values (the iron sight's
  /// without one) by the owner's weight over 0.94 and 0.97.
  float GetFieldOfViewA() const;
  float GetFieldOfViewB() const;
  /// (weight - 1, -1) with a sight mounted, else the item's.
  engine::Vector2 GetAimOffset() const override;
  /// The attachable pair; with the owner's weight above 0, (m x weight + x y, 1) with m the item's
  /// second spread factor.
  engine::Vector2 GetSpreadPairA(const Equipment* other, int32_t flags) const override;
  /// The item's second spread factor (1 until the weapon code sets one).
  virtual float GetSecondSpreadFactor() const { return 1.0f; }
  /// Every part shown after the item's view refresh; every part hidden.
  void RefreshParts();
  void HideParts();
  /// Whether the item listens to the server's row overrides (once at most).
  bool IsListeningToOverrides() const { return overrideToken_ != 0; }

  battle::AmmoRecord Get(battle::prop::SetAmmoCounts) const override { return {loaded_, spare_, ammoFlag_}; }
  void Set(battle::prop::SetAmmoCounts, const battle::AmmoRecord& r) override {
    loaded_ = r.First;
    spare_ = r.Second;
    ammoFlag_ = r.Flag;
  }
  using AttachableItem::Get;
  using AttachableItem::Set;

 protected:
  /// A weapon whose row is another id's (linked weapons).
  WeaponItem(int32_t itemConfigId, Character* owner, int32_t weaponId);

 private:
  void FindWeaponRow(int32_t weaponId);
  void Submit(int32_t loaded, int32_t spare, bool flag);
  /// Steps 1 to 3 of taking the row, then the submission.
  void StartAmmo(const config::WeaponRow& row);
  std::pair<float, float> AimedViews() const;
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
