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
#include "config/tables/LoadoutRules.h"
#include "engine/Matrix4x4.h"
#include "settings/EquipmentSoundSet.h"
#include "character/core/Equipment.h"
#include "character/core/WeaponPart.h"
#include "character/weapons/WeaponFireState.h"

namespace kestrel::config {
class ConfigRow90;
class ConfigRow91;
class ConfigRow92;
class ConfigRow93;
class ConfigRow94;
class ConfigRow95;
class WeaponRow;
}  // namespace kestrel::config

namespace kestrel::battle {
class IWorldObject;
}

namespace kestrel::character {

class ILinkedWeaponView;
class IWeaponView;

/// An item with attachment parts: its ConfigTable90 row (by equipment id) and
/// up to five parts by slot, made from the loadout's part list.
class AttachableItem : public Equipment {
 public:
  using PartArray = std::array<std::unique_ptr<WeaponPart>, WeaponPart::kSlots>;

  AttachableItem(int32_t itemConfigId, Character* owner);

  /// Null without a row.
  const config::ConfigRow90* GetConfigRow90() const { return row90_; }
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
  /// The sight's alignment on the weapon; identity without a sight.
  virtual engine::Matrix4x4 GetScopeAlignment() const;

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
  /// What the server tells of a firearm: its ammunition record as wire values (loaded, spare, and
  /// the chambered round as 1) and the mode byte of its second record.
  struct AmmoMessage {
    uint32_t loaded = 0;
    uint32_t spare = 0;
    uint32_t chambered = 0;
    uint8_t mode = 0;
  };

  const config::WeaponRow* GetWeaponRow() const { return weaponRow_; }
  int32_t GetLoaded() const { return loaded_; }
  /// The magazine, the spare rounds and the chamber flag as the ammunition rules take them.
  config::Ammunition CurrentAmmunition() const;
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
  /// The allowed part slots of the row's mode list (`config::ModeList`); the cursor back to 0.
  void SetPartSlots(const config::WeaponRow& row);
  const std::vector<int32_t>& GetPartSlots() const { return partSlots_; }
  /// The fire mode the trigger selector enters: the mode list's entry at the cursor; 0 without one.
  int32_t GetFireMode() const;
  /// The shot cadence, spread, aim offset and recoil the weapon controller keeps.
  WeaponFireState& GetFireState() { return fireState_; }
  /// One loaded round for the chamber (the flag set).
  void ChamberFromMagazine() { UseLoadedRound(); }
  /// One spare round for the chamber (the flag set).
  void ChamberFromSpare() { UseSpareRound(); }
  void ReloadMagazine() { ReloadFull(); }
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
  /// The controllers the weapon's view runs normally and in its special pose (the item's own
  /// controller and none until set).
  engine::Ref<engine::RuntimeAnimatorController> GetViewController() const {
    return viewController_ ? viewController_ : GetAnimatorController();
  }
  void SetViewController(engine::Ref<engine::RuntimeAnimatorController> c) { viewController_ = std::move(c); }
  engine::Ref<engine::RuntimeAnimatorController> GetSpecialPoseController() const { return specialController_; }
  void SetSpecialPoseController(engine::Ref<engine::RuntimeAnimatorController> c) { specialController_ = std::move(c); }
  /// Every part shown after the item's view refresh; every part hidden.
  void RefreshParts();
  void HideParts();
  /// Whether the item listens to the server's row overrides (once at most).
  bool IsListeningToOverrides() const { return overrideToken_ != 0; }

  // ---- view ----
  /// The view as a weapon view: null without a view; a view of another kind raises std::bad_cast.
  IWeaponView* GetWeaponView() const;
  /// The view as a weapon view, null for none or another kind (the item's own notices use it).
  IWeaponView* FindWeaponView() const;
  /// The world position of the weapon view's anchor (its secondary object); the origin without one.
  engine::Vector3 GetAnchorPosition() const;
  /// The weapon view back to its resting look.
  void NotifyView();
  /// The item's preparation, then the weapon view's start-up.
  void Prepare() override;
  /// The owner's planar movement vector; zero without an owner.
  engine::Vector2 GetPlanarInput() const;

  // ---- ammunition state (changed only by the timeline's commands) ----
  battle::AmmoRecord GetStateBlock() const { return {loaded_, spare_, ammoFlag_}; }
  /// Takes the counts and the chambered flag; a changed flag is told to the weapon view.
  void SetAmmoState(const battle::AmmoRecord& state);
  /// Submits the message's counts: the wire values taken as ints (above 2^31 - 1 they read as
  /// unlimited), chambered when the third value is 1.
  static void ApplyAmmoMessage(WeaponItem& item, const AmmoMessage& message);

  battle::AmmoRecord Get(battle::prop::SetAmmoCounts) const override { return GetStateBlock(); }
  void Set(battle::prop::SetAmmoCounts, const battle::AmmoRecord& r) override { SetAmmoState(r); }
  using AttachableItem::Get;
  using AttachableItem::Set;

 protected:
  /// A weapon whose row is another id's (the kinds with a row of their own naming it).
  WeaponItem(int32_t itemConfigId, Character* owner, int32_t weaponId);
  /// The starting ammunition of a row, a kept round chambered; `limited` when the running
  /// battle's mode limits weapons (otherwise the reserve is unlimited).
  virtual config::Ammunition StartingRounds(const config::WeaponRow& row, bool limited) const;
  void Submit(int32_t loaded, int32_t spare, bool flag);

 private:
  void FindWeaponRow(int32_t weaponId);
  /// Steps 1 to 3 of taking the row, then the submission.
  void StartAmmo(const config::WeaponRow& row);
  std::pair<float, float> AimedViews() const;
  void StopListening();

  std::vector<int32_t> partSlots_;
  int32_t partCursor_ = 0;
  AimPose aimPose_;
  WeaponFireState fireState_;
  int overrideToken_ = 0;
  const config::WeaponRow* weaponRow_ = nullptr;
  int32_t loaded_ = 30;
  int32_t spare_ = 200;
  bool ammoFlag_ = true;
  engine::Ref<engine::RuntimeAnimatorController> viewController_, specialController_;
};

/// A firearm that launches objects: its ConfigTable93 row (by equipment id)
/// names the weapon row and the launched object's type. Its magazine is
/// unlimited unless the battle mode limits weapons; the spare is the row's.
class LauncherItem final : public WeaponItem {
 public:
  LauncherItem(int32_t itemConfigId, Character* owner);
  const config::ConfigRow93* GetConfigRow93() const { return row93_; }
  /// Loaded rounds and a chambered one (whatever the row says of keeping it).
  std::optional<int32_t> GetTotalRounds() const override;
  /// A magazine of `count`: a weapon that keeps a chambered round holds one of them there.
  void SetLoadedCount(int32_t count);
  /// Makes the launched object of the row's type at the position, turned by the owner's aim, files
  /// it with the battle and starts it along the direction; null (logged) when none was made.
  battle::IWorldObject* Launch(ecs::PackedId id, engine::Vector3 position, engine::Vector3 direction);

 protected:
  /// Its magazine is the unlimited one unless the mode limits weapons.
  config::Ammunition StartingRounds(const config::WeaponRow& row, bool limited) const override;

 private:
  const config::ConfigRow93* row93_ = nullptr;
};

/// A firearm's alternative use: its ConfigTable91 row names the weapon row,
/// which it only reads (no ammunition of its own).
class AltWeaponItem final : public WeaponItem {
 public:
  AltWeaponItem(int32_t itemConfigId, Character* owner);
  const config::ConfigRow91* GetConfigRow91() const { return row91_; }
  /// The weapon row's aim-in and aim-out times; 0 without it.
  float GetValueA() const;
  float GetValueB() const;

 private:
  const config::ConfigRow91* row91_ = nullptr;
};

/// The scene object a mounted weapon stands for (the world's mounted weapon implements it).
class IMountedObject {
 public:
  virtual ~IMountedObject() = default;
  /// A character took the weapon over.
  virtual void Activate() {}
};

/// A weapon of the scene that characters take over in turn: its ConfigTable92
/// row names the weapon row. Made for a character, or for its scene object
/// with no character at all.
class MountedWeaponItem final : public WeaponItem {
 public:
  MountedWeaponItem(int32_t itemConfigId, Character* owner);
  MountedWeaponItem(IMountedObject* sceneObject, int32_t itemConfigId);
  const config::ConfigRow92* GetConfigRow92() const { return row92_; }
  IMountedObject* GetSceneObject() const { return sceneObject_; }
  /// A character takes the weapon (its scene object activates) or leaves it (none: the weapon view
  /// rests); the slot is kept and the owner changes.
  void TransferOwner(Character* character, uint16_t slotId);
  uint16_t GetMountSlotId() const { return mountSlotId_; }
  /// A character has taken the weapon over: nobody else is offered it.
  bool IsTaken() const { return GetOwner() != nullptr; }
  /// Whether the object's handler is a mounted weapon that a character has taken over.
  static bool IsHandlerTaken(const Equipment* handler) {
    const auto* weapon = dynamic_cast<const MountedWeaponItem*>(handler);
    return weapon && weapon->IsTaken();
  }
  /// The two held animations (third and first person) and the view the scene object gives.
  void SetViewAndAnimations(engine::Ref<engine::AnimationClip> third, engine::Ref<engine::AnimationClip> first,
                            engine::Ref<engine::Object> view);
  float GetValueA() const;
  float GetValueB() const;

 private:
  const config::ConfigRow92* row92_ = nullptr;
  IMountedObject* sceneObject_ = nullptr;
  uint16_t mountSlotId_ = 255;
};

/// An attachable item that reads a weapon row of its own equipment id and its
/// ConfigTable94 row, without ammunition.
class WeaponRowItem : public AttachableItem {
 public:
  WeaponRowItem(int32_t itemConfigId, Character* owner);
  const config::ConfigRow94* GetConfigRow94() const { return row94_; }
  const config::WeaponRow* GetWeaponRow() const { return weaponRow_; }
  /// Float column 4 of the row; 0 without it.
  float GetColumn4() const;

 private:
  const config::ConfigRow94* row94_ = nullptr;
  const config::WeaponRow* weaponRow_ = nullptr;
};

/// A firearm with a second way of use. Mode 0 is the weapon; in mode 1 its
/// ConfigTable95 row (by equipment id, which names the weapon row) gives the
/// aim times, the field of view, the animations (ConfigTable26 sets, cached
/// apart from the weapon's) and a sound set of its own. The mode is battle
/// state: it changes through the timeline's counter command. Every
/// mode-dependent answer raises std::logic_error for a mode other than 0 or 1.
class LinkedWeaponItem final : public WeaponItem {
 public:
  LinkedWeaponItem(int32_t itemConfigId, Character* owner);
  /// Null (logged at construction) without the row.
  const config::ConfigRow95* GetLinkedRow() const { return linkedRow_; }
  const config::ConfigRow95* GetConfigRow95() const { return linkedRow_; }
  /// Float columns 6 and 7 of the row; 0 without it.
  float GetLinkedRowColumn6() const;
  float GetLinkedRowColumn7() const;

  int32_t GetMode() const;
  /// A new mode refreshes the linked view and the owner's carried items when this is the owner's
  /// starting item; the same mode changes nothing. Raises std::logic_error without an owner and
  /// std::invalid_argument (the mode kept) for a mode other than 0 or 1.
  void SetMode(int32_t mode);
  /// The weapon view as the linked weapon's view; null without one or for another kind.
  ILinkedWeaponView* GetLinkedView() const;
  /// The ammunition of the message, then its mode, both as submitted commands.
  void ApplyMessage(const AmmoMessage& message);

  settings::EquipmentSoundSet& GetSoundSet() override;
  /// Aim-in and aim-out: the weapon row's in mode 0, the linked row's columns 3 and 4 in mode 1 (0
  /// without the row). They are the item's base aim times, so the sniper sight fades in over its own.
  float GetValueA() const;
  float GetValueB() const;
  float GetBaseAimInDuration() const override { return GetValueA(); }
  float GetBaseAimOutDuration() const override { return GetValueB(); }
  /// Mode 1: the default field of view towards the row's column 5 by the owner's weight, unclamped.
  float GetFieldOfViewA() const;
  float GetFieldOfViewB() const;
  engine::Vector2 GetAimOffset() const override;
  engine::Matrix4x4 GetScopeAlignment() const override;

  /// The linked assets (columns 9 to 12), then the firearm's preparation.
  void Prepare() override;
  const AnimationSet* GetAnimationSet() override;
  engine::Ref<engine::AnimationClip> GetBaseAnimation() override;
  engine::Ref<engine::RuntimeAnimatorController> GetBaseController() override;
  engine::Ref<engine::AnimationClip> GetHeldAnimation() override;

  /// The timeline's mode command; a mode other than 0 or 1 is logged and refused.
  void Set(battle::prop::SetCounter, const int32_t& value) override;
  using WeaponItem::Get;
  using WeaponItem::Set;

 private:
  bool InLinkedMode() const;
  const config::ConfigRow95& LinkedRow() const;

  const config::ConfigRow95* linkedRow_ = nullptr;
  int32_t mode_ = 0;
  std::unique_ptr<settings::EquipmentSoundSet> linkedSounds_;
  engine::Ref<engine::AnimationClip> linkedThird_;
  engine::Ref<engine::AnimationClip> linkedFirst_;
  engine::Ref<engine::AnimationClip> linkedBase_;
  engine::Ref<engine::RuntimeAnimatorController> linkedController_;
  AnimationSetCache linkedSets_;
};

}  // namespace kestrel::character
