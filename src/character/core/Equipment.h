#pragma once
// An item a character carries, made from an item config id: it keeps its item
// row and its equipment's rows of the five equipment tables for its whole
// life, and registers with its owner under the row's 16-bit slot id.
// The item kinds derive from it. Main thread only.

#include <any>
#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "battle/commands/CommandRecords.h"
#include "battle/commands/Properties.h"
#include "battle/context/BattleObjects.h"
#include "battle/context/ContextEvent.h"
#include "character/core/HandProfile.h"
#include "character/core/ItemView.h"
#include "config/tables/LoadoutRules.h"
#include "engine/AnimationClip.h"
#include "engine/AnimatorController.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"
#include "settings/EquipmentSoundSet.h"

namespace kestrel::settings {
class DeviceToolConfig;
class ScoutDroneSettings;
class ShieldConfig;
class TwoSidedDeviceConfig;
class ToolAssetBase;
class ToolAssetC;
class ToolAssetF;
class ToolAssetG;
class ToolAssetH;
class ToolAssetI;
class ToolAssetJ;
class ExplosiveConfig;
class HeatChargeConfig;
class PlantedChargeConfig;
class InterceptorConfig;
class SupplyPackConfig;
class WireObstacleConfig;
class ToolAssetO;
class ToolAssetQ;
class ToolAssetU;
}  // namespace kestrel::settings
namespace kestrel::config {
class WeaponRow;
}

namespace kestrel::character {

class Character;
class DeployableGunLogic;
class EquipmentLogic;
class WeaponPart;

/// The animations of one pair of items (a ConfigTable27 row): a base animation
/// and controller, and (third-person, first-person) pairs for the starting
/// item and for the item in use.
struct AnimationSet {
  engine::Ref<engine::AnimationClip> baseAnimation;
  engine::Ref<engine::RuntimeAnimatorController> baseController;
  engine::Ref<engine::AnimationClip> startingPair[2];
  engine::Ref<engine::AnimationClip> activePair[2];
};

/// Animation sets by pair of equipment ids (starting item, item in use), made on first use.
using AnimationSetCache = std::unique_ptr<std::map<std::pair<int32_t, int32_t>, std::unique_ptr<AnimationSet>>>;

/// A projectile handle that stands for another player's thrown object: it hears of the use.
class IRemoteProjectile {
 public:
  virtual ~IRemoteProjectile() = default;
  virtual void NotifyUsed() = 0;
};

/// What one launch slot of an item holds (ids of kind 15): a launch's data or a placed device.
class ISpawnData {
 public:
  virtual ~ISpawnData() = default;
  virtual ecs::PackedId GetId() const = 0;
};

class Equipment : public battle::IProperty<battle::prop::SetItemCount>,
                  public battle::IProperty<battle::prop::SetActive>,
                  public battle::IProperty<battle::prop::SetStage>,
                  public battle::IProperty<battle::prop::SetCounter>,
                  public battle::IProperty<battle::prop::SetLinkedObject> {
 public:
  /// The folder of the items' tool-config assets.
  static constexpr const char* kAssetFolder = "ToolConfigs";

  /// Reads the rows of the item config id (which must have an item row). A
  /// missing sound row or main row is logged with the equipment id; without a
  /// main row the item has no owner, slot 0, no asset and factor 1. A slot id
  /// already taken is logged and the item stays unregistered (the first item
  /// keeps the slot). A registered item whose loadout kind is not 0 becomes
  /// its owner's last loadout item. The asset comes from row B's path.
  Equipment(int32_t itemConfigId, Character* owner);
  virtual ~Equipment();
  Equipment(const Equipment&) = delete;
  Equipment& operator=(const Equipment&) = delete;

  /// Runs last when an item is made by equipment id.
  virtual void Init() {}
  /// Builds the item's parts from a loadout record's part list (kinds that have parts).
  virtual void SetUpParts(const net::NetArray<net::BattleData22>& parts) { (void)parts; }
  /// The character lets the item go (its teardown).
  virtual void ReleaseItem() {}
  /// The selected item is about to be replaced by `next` (may be null).
  virtual void OnReplacedBy(Equipment* next) { (void)next; }
  /// Shows the item again on the character's newly bound view.
  virtual void ReapplyView() {}
  /// The character's active state changed (SetActive).
  virtual void RefreshActiveState() {}
  /// The character's fade value changed while this item is selected.
  virtual void OnFadeChanged(float value) { (void)value; }
  /// A value and an object the agent forwards to the item (two channels).
  virtual void OnForwarded(int32_t value, const std::any& object) { (void)value, (void)object; }
  virtual void OnForwardedB(int32_t value, const std::any& object) { (void)value, (void)object; }
  /// An object registered under the item's id told the agent about itself.
  virtual void OnObjectNotice(const std::any& object) { (void)object; }

  /// The item kind's answers to its controller: a use query, a readiness
  /// query, a timing pair for a switch with another item, the use count.
  virtual bool QueryUse() const { return false; }
  virtual bool IsReadyForUse() const { return true; }
  virtual engine::Vector2 GetTimingPair(const Equipment* other, float value) const {
    (void)other, (void)value;
    return {};
  }
  virtual int32_t GetUseCount() const { return count_; }
  /// How much slower the body turns towards the view with this item in hand (1: not at all).
  virtual float GetTurnTimeScale() const { return 1.0f; }
  /// The profiles that hold the character's first and second hand for this item: its view's,
  /// which knows how its model is held (the shared default without a view).
  virtual HandProfile& GetFirstHandProfile() const;
  virtual HandProfile& GetSecondHandProfile() const;
  /// Where the body view's hand IK puts each hand; none leaves the hand to the animation.
  virtual engine::Ref<engine::Transform> GetFirstHandTarget() const { return {}; }
  virtual engine::Ref<engine::Transform> GetSecondHandTarget() const { return {}; }
  /// The item's motion set for the body's animation graph; none without one.
  virtual engine::Ref<engine::Object> GetAnimationAsset() const { return {}; }
  /// Whether the body view tests for a wall ahead while the item is the starting item.
  virtual bool UsesWallTest() const { return false; }
  /// The local view: whether a stop while holding the item plays the stop transition, whether
  /// it keeps the normal render layer with the action layer flag, how long past a shot the
  /// fire signal holds, the animator controller it brings and its aim pose (none without one).
  virtual bool PlaysStopTransition() const { return false; }
  virtual bool UsesLocalLayer() const { return false; }
  virtual float GetSignalHoldTime() const { return 0.0f; }
  virtual engine::Ref<engine::RuntimeAnimatorController> GetLocalController() const { return {}; }
  virtual std::optional<engine::Matrix4x4> GetAimPose() const { return std::nullopt; }
  /// The two parameters of the draw action (after `selected`) and of the
  /// put-away action (before `next`); the kinds give theirs (none: no time).
  virtual battle::FloatPair GetDrawTimes(const Equipment* selected, bool alternate) const {
    (void)selected, (void)alternate;
    return {0, 1};
  }
  virtual battle::FloatPair GetHolsterTimes(const Equipment* next, bool alternate) const {
    (void)next, (void)alternate;
    return {0, 1};
  }
  /// The first parameter of actions 53 and 54 while the item is in use.
  virtual float GetActionTime53() const { return 0; }
  virtual float GetActionTime54() const { return 0; }
  /// Whether a throw of the item waits for its release.
  virtual bool IsThrowPending() const { return false; }
  /// Another player's throw of the item left the hand (a replayed command; the kinds launch their object).
  virtual void OnThrowReleased() {}
  /// The item's projectile when it stands for another player's (none otherwise).
  virtual IRemoteProjectile* GetRemoteProjectile() const { return nullptr; }
  /// The slot's launch data or device, made on first ask by the kinds that launch or place objects
  /// (an index outside 0 to 255 is logged); none for the other kinds.
  virtual ISpawnData* GetSpawnData(int32_t index) {
    (void)index;
    return nullptr;
  }
  /// The items this one carries with it (a launcher's round, a second part); none without.
  Equipment* GetLinkedItem() const { return linkedItem_; }
  void SetLinkedItem(Equipment* item) { linkedItem_ = item; }
  Equipment* GetSecondLinkedItem() const { return secondLinkedItem_; }
  void SetSecondLinkedItem(Equipment* item) { secondLinkedItem_ = item; }
  /// The item's stage, counter (a weapon's mode) and linked scene object, as commands set them.
  uint32_t GetStage() const { return stage_; }
  int32_t GetCounter() const { return counter_; }
  ecs::PackedId GetLinkedObjectId() const { return linkedObject_; }
  /// Raised when the linked scene object changes.
  battle::ContextEvent<> LinkedObjectChanged;
  // What the item's own view asks.
  /// Whether the item's view is shown.
  virtual bool IsViewShown() const { return true; }
  /// The controller the item's view puts on its animator (none: the view keeps its own).
  virtual engine::Ref<engine::RuntimeAnimatorController> GetAnimatorController() const { return {}; }
  /// The view has just put the item's controller on its animator.
  virtual void OnControllerApplied() {}
  /// Which of the item switch's three states (0 to 2) the item's sounds use: its sound row's
  /// choice (0 without one); another value is a configuration error the sound players refuse.
  virtual int32_t GetSwitchKind() const;
  /// The switch group's state index of a kind: the kind itself, -1 for a kind outside 0 to 2.
  virtual int32_t GetSwitchState(int32_t kind) const { return kind >= 0 && kind <= 2 ? kind : -1; }

  /// The use count; negative is unlimited.
  int32_t GetCount() const { return count_; }
  void SetCount(int32_t count) { count_ = count; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  engine::Ref<engine::Object> GetAsset() const { return asset_; }
  void SetAsset(engine::Ref<engine::Object> asset) { asset_ = asset; }
  /// The tool-config asset as T; null for none or another type.
  template <class T>
  engine::Ref<T> GetAssetAs() const {
    return asset_.template As<T>();
  }
  /// The tool-config asset as one tool's settings class (the editor entry that makes it beside
  /// each): null without an asset; an asset of another class raises std::bad_cast.
  const settings::InterceptorConfig* GetInterceptorConfig() const;       ///< "Tools/Interceptor"
  const settings::SupplyPackConfig* GetSupplyPackConfig() const;        ///< "Tools/SupplyPack"
  const settings::SupplyPackConfig* GetSupplyPackConfigB() const;       ///< the pack's use item, same class
  const settings::WireObstacleConfig* GetWireObstacleConfig() const;      ///< "Tools/WireObstacle"
  const settings::ToolAssetC* GetBoardToolConfig() const;         ///< "Tools/Barricade"
  const settings::ToolAssetG* GetBarricadeConfig() const;         ///< "Tools/BarricadeBreaker"
  const settings::ToolAssetH* GetToolConfigH() const;             ///< "Tools/DefuserKit"
  const settings::TwoSidedDeviceConfig* GetToolConfigG() const;  ///< "Tools/TwoSidedDevice"
  const settings::ExplosiveConfig* GetExplosiveConfig() const;    ///< "Tools/Explosive"
  const settings::ToolAssetI* GetToolConfigI() const;             ///< "Tools/WallReinforcementCfg"
  const settings::ToolAssetI* GetAssetAsTypeA() const;            ///< "Tools/WallReinforcementCfg"
  const settings::ShieldConfig* GetShieldConfig() const;          ///< "Tools/Shield"
  const settings::DeviceToolConfig* GetDeviceToolConfig() const;  ///< "Tools/DeviceTool"
  const settings::HeatChargeConfig* GetHeatChargeConfig() const;   ///< "Tools/HeatCharge"
  const settings::ScoutDroneSettings* GetAssetAsTypeB() const;    ///< "Tools/ScoutDrone"
  const settings::ToolAssetF* GetRopeConfig() const;              ///< "Tools/Rope"
  const settings::PlantedChargeConfig* GetPlantedChargeConfig() const;  ///< "Tools/TrapCharge"
  /// The aimed tools' shared settings (the interceptor, pack, wire and trap charge classes).
  const settings::ToolAssetBase* GetToolConfig() const;
  /// The item kind's logic object (the deployable gun's, say); none by default.
  virtual EquipmentLogic* GetItemLogic() const { return nullptr; }
  /// The logic as the deployable gun's: null without one; a logic of another class raises std::bad_cast.
  /// Not const: callers drive the gun through it.
  DeployableGunLogic* GetDeployableGunLogic() const;
  /// The item's view (its presentation's component); none until one is linked.
  engine::Ref<engine::Object> GetLinkedView() const { return view_; }
  void SetLinkedView(engine::Ref<engine::Object> view) { view_ = view; }
  /// The view as T (a class or an interface it implements); null for none, a destroyed one or another type.
  template <class T>
  T* GetLinkedAs() const {
    return dynamic_cast<T*>(view_.get());
  }
  /// Column 10 / 100, 1 without a main row.
  float GetMoveSpeedFactor() const { return moveSpeedFactor_; }
  Character* GetCharacter() const { return owner_; }
  /// A new owner is told to the view with the previous one; the same owner changes nothing.
  void SetOwner(Character* owner);

  int32_t Get(battle::prop::SetItemCount) const override { return count_; }
  void Set(battle::prop::SetItemCount, const int32_t& count) override { count_ = count; }
  bool Get(battle::prop::SetActive) const override { return enabled_; }
  void Set(battle::prop::SetActive, const bool& on) override { enabled_ = on; }
  uint32_t Get(battle::prop::SetStage) const override { return stage_; }
  void Set(battle::prop::SetStage, const uint32_t& stage) override { stage_ = stage; }
  int32_t Get(battle::prop::SetCounter) const override { return counter_; }
  void Set(battle::prop::SetCounter, const int32_t& counter) override { counter_ = counter; }
  ecs::PackedId Get(battle::prop::SetLinkedObject) const override { return linkedObject_; }
  void Set(battle::prop::SetLinkedObject, const ecs::PackedId& id) override {
    if (id == linkedObject_) return;
    linkedObject_ = id;
    LinkedObjectChanged.Raise();
  }

  int32_t GetItemConfigId() const { return rows_.ItemConfigId; }
  int32_t GetEquipmentId() const { return rows_.EquipmentId; }
  Character* GetOwner() const { return owner_; }
  const config::EquipmentRows& GetRows() const { return rows_; }
  const config::ItemRow* GetItemRow() const { return rows_.Item; }
  const config::EquipmentRow* GetConfig() const { return rows_.Main; }
  const config::EquipmentRowB* GetConfigB() const { return rows_.B; }
  const config::EquipmentRowC* GetConfigC() const { return rows_.C; }
  const config::EquipmentRowD* GetConfigD() const { return rows_.D; }
  const config::EquipmentRowE* GetConfigE() const { return rows_.E; }
  /// The item the owner really uses for this one: itself for loadout kind 0,
  /// the owner's first or second loadout item (possibly none) for 1 or 2.
  /// Another kind, or no main row or owner, is logged and gives the item itself.
  Equipment* GetEffectiveItem();
  /// Column 7 as a 16-bit value; 255 without an owner, 0 without a main row.
  uint16_t GetSlotId() const { return slotId_; }
  bool IsRegistered() const { return registered_; }
  /// Column 10 / 100; 1 without a main row.
  float GetFactor() const { return config::FactorOf(rows_.Main); }
  /// The sound set of the equipment id (empty, and logged, without its row);
  /// item kinds with a sound set of their own answer theirs.
  virtual settings::EquipmentSoundSet& GetSoundSet() { return *soundSet_; }

  /// Seconds an item takes to move to its stowed place on the body.
  virtual float GetStowTime() const { return 0.5f; }

  // ---- fire sounds (the item's view configuration; empty names and no extra delay without one) ----
  struct FireSounds {
    std::string LoopA, LoopB;  ///< the fire loop's event in the first and the second view variant
    std::string TailA, TailB;  ///< the event posted when the loop stops
    float StopDelay = 0;       ///< seconds added to the loop's stop delay
  };
  void SetFireSounds(FireSounds sounds) { fireSounds_ = std::move(sounds); }
  const std::string& GetLoopEventA() const { return fireSounds_.LoopA; }
  const std::string& GetLoopEventB() const { return fireSounds_.LoopB; }
  const std::string& GetTailEventA() const { return fireSounds_.TailA; }
  const std::string& GetTailEventB() const { return fireSounds_.TailB; }
  float GetLoopStopDelay() const { return fireSounds_.StopDelay; }
  /// The second weapon row an item keeps (an effect item's shot effects); none without.
  const config::WeaponRow* GetLinkedWeaponRow() const { return linkedWeaponRow_; }
  void SetLinkedWeaponRow(const config::WeaponRow* row) { linkedWeaponRow_ = row; }

  // ---- parts ----
  /// The part in the third slot (the sight) of an item made of parts; null otherwise.
  virtual WeaponPart* GetThirdPart() const { return nullptr; }
  /// The third part as its class: null without one; a part of another class raises std::bad_cast.
  template <class T>
  T* GetThirdPartAs() const {
    WeaponPart* part = GetThirdPart();
    return part ? &dynamic_cast<T&>(*part) : nullptr;
  }

  // ---- view and visibility ----
  /// The linked view as an item view; null without one or when it is no item view.
  IItemView* GetView() const { return GetLinkedAs<IItemView>(); }
  /// Links a new view: the previous one hears it is detached, the new one that it is attached.
  void SetView(engine::Ref<engine::Object> view);
  /// A change of the item's own visibility wish refreshes the view's visibility.
  virtual void SetVisible(bool visible);
  bool GetVisibleFlag() const { return visible_; }
  void SetVisibleFlag(bool visible) { visible_ = visible; }
  /// The wish, and the owner's flag B (true without an owner).
  bool IsVisible() const;
  virtual engine::Ref<engine::Object> GetPrimaryObject() const;
  virtual engine::Ref<engine::Object> GetSecondaryObject() const;
  /// The view's ids when it gives one, else event sound 1.
  virtual uint32_t GetSoundIdA() const;
  virtual uint32_t GetSoundIdB() const;
  virtual float GetViewFactor() const;
  virtual float GetBaseFactor() const { return 1.0f; }
  virtual void RefreshView();
  virtual void RefreshVisibility();
  /// The model goes: the item hears there is no model component, then the view releases its model.
  virtual void ReleaseView();
  /// The item's model was made (its item-view component), or went (none).
  virtual void OnModelCreated(engine::Ref<engine::Object> component) { (void)component; }
  /// The second view interface's two queries; none when the view has no such interface.
  engine::Ref<engine::Object> QueryViewA() const;
  engine::Ref<engine::Object> QueryViewB() const;

  // ---- values of the main row (a missing row raises std::logic_error) ----
  int32_t GetColumn8() const;
  bool IsUseModeOne() const;
  float GetColumn19() const;
  float GetColumn20() const;
  /// (column 22 when bit 0 of the flags is set, else 18; column 23); the other item is not read here.
  virtual engine::Vector2 GetSpreadPairA(const Equipment* other, int32_t flags) const;
  /// (column 21 when bit 0 of the flags is set, else 17; column 23).
  virtual engine::Vector2 GetSpreadPairB(const Equipment* other, int32_t flags) const;
  /// The battle settings' default field of view and aimed field of view.
  virtual float GetDefaultFieldOfView() const;
  virtual float GetDefaultTuningB() const;
  virtual std::string GetTextA() const { return {}; }
  virtual std::string GetTextB() const { return {}; }
  virtual std::string GetTextC() const { return {}; }
  virtual std::string GetTextD() const { return {}; }
  virtual bool GetFlagA() const { return true; }
  /// (owner's weight - 0.937, -0.937); raises std::logic_error without an owner.
  virtual engine::Vector2 GetAimOffset() const;
  /// The sound of an item kind 0 to 2; another kind raises std::out_of_range.
  static uint32_t GetKindSoundId(int32_t kind);
  static constexpr uint32_t kKindSoundIds[3] = {0x6E13411A, 0xA9D28BB0, 0xA2DE7B76};
  /// The item's own scale without a bound item; with one, the active item's scale, else own x bound.
  float GetEffectiveScale() const;

  // ---- assets and animations ----
  /// Loads the item's sound banks, its animations and its model with parts, placed under the owner's
  /// view; raises std::logic_error without a main row. Item kinds call it first.
  virtual void Prepare();
  /// The animation set of this item as the starting item with the item in use (cached per pair of
  /// equipment ids; a missing row is looked up again next time); null otherwise.
  virtual const AnimationSet* GetAnimationSet();
  virtual engine::Ref<engine::AnimationClip> GetBaseAnimation();
  virtual engine::Ref<engine::RuntimeAnimatorController> GetBaseController();
  /// The animation the item is held with in the owner's view mode (first or third person).
  virtual engine::Ref<engine::AnimationClip> GetHeldAnimation();
  engine::Ref<engine::AnimationClip> GetAnimation27() const { return anims_[0]; }
  void SetAnimation27(engine::Ref<engine::AnimationClip> clip) { anims_[0] = clip; }
  engine::Ref<engine::AnimationClip> GetAnimation28() const { return anims_[1]; }
  void SetAnimation28(engine::Ref<engine::AnimationClip> clip) { anims_[1] = clip; }
  /// Null for an empty path; a path that loads nothing is logged and gives null.
  static engine::Ref<engine::AnimationClip> LoadAnimationAsset(const std::string& path);
  static engine::Ref<engine::RuntimeAnimatorController> LoadControllerAsset(const std::string& path);
  /// The first item-view component of a model; none when it has none.
  static engine::Ref<engine::Object> FindItemViewComponent(const engine::Ref<engine::GameObject>& model);

  /// The six asset paths of a pair's row (base animation, base controller, the starting item's two
  /// and the item in use's two); none without a row.
  using AnimationRowLookup = std::optional<std::array<std::string, 6>> (*)(int32_t starting, int32_t inUse);
  /// Those paths of a row of either animation table (columns 3 to 8); none for no row.
  template <class Row>
  static std::optional<std::array<std::string, 6>> AnimationPathsOf(const Row* row) {
    if (!row) return std::nullopt;
    return std::array<std::string, 6>{row->GetColumn3(), row->GetColumn4(), row->GetColumn5(),
                                      row->GetColumn6(), row->GetColumn7(), row->GetColumn8()};
  }

 protected:
  /// The animation set of this item as the starting item with another item in use, from the rows of
  /// `lookup`, cached in `cache` (kept before its assets load; a missing row is looked up again).
  const AnimationSet* FindAnimationSet(AnimationSetCache& cache, AnimationRowLookup lookup);

 private:
  config::EquipmentRows rows_;
  std::unique_ptr<settings::EquipmentSoundSet> soundSet_;
  Character* owner_ = nullptr;
  uint16_t slotId_ = 0;
  bool registered_ = false;
  int32_t count_ = -1;
  bool enabled_ = false;
  engine::Ref<engine::Object> asset_;
  engine::Ref<engine::Object> view_;
  float moveSpeedFactor_ = 1.0f;
  bool visible_ = false;
  // Columns 27, 28, 29, 30, 25 of the main row, and 26.
  engine::Ref<engine::AnimationClip> anims_[5];
  engine::Ref<engine::RuntimeAnimatorController> controller_;
  AnimationSetCache animationSets_;
  Equipment* linkedItem_ = nullptr;
  Equipment* secondLinkedItem_ = nullptr;
  uint32_t stage_ = 0;
  int32_t counter_ = 0;
  ecs::PackedId linkedObject_{};
  FireSounds fireSounds_;
  const config::WeaponRow* linkedWeaponRow_ = nullptr;
};

/// Values of an equipment row; each raises std::logic_error for a null row.
struct EquipmentRowUtil {
  static int32_t GetEquipmentColumn11(const config::EquipmentRow* row);
  /// 0 the item itself, 1 and 2 the owner's first and second loadout item.
  static int32_t GetLoadoutKind(const config::EquipmentRow* row);
  static int32_t GetUseMode(const config::EquipmentRow* row);
  /// The name in the current language (the text of column 2).
  static std::string GetNameText(const config::EquipmentRow* row);
};

/// An item view with a launch point: where a thrown item leaves the hand.
class ILaunchPointView {
 public:
  virtual ~ILaunchPointView() = default;
  virtual engine::Ref<engine::Transform> GetLaunchPoint() const = 0;
};

/// A scene object an item spawns under a packed id (placed devices, thrown objects).
class ISpawnedItemObject : public battle::IItemObject {
 public:
  virtual void SetId(ecs::PackedId id) = 0;
  virtual void SetPosition(const engine::Vector3& position) = 0;
  virtual void SetRotation(const engine::Quaternion& rotation) = 0;
  virtual void SetActive(bool active) = 0;
};

/// The item kinds that spawn scene objects: they make the object, hear that
/// it was placed and take it back (Release, from battle::ISourceItem).
class IItemObjectSource : public battle::ISourceItem {
 public:
  /// A new object, or null when the item has none to give.
  virtual ISpawnedItemObject* CreateObject() = 0;
  virtual void OnSpawned(ISpawnedItemObject* object, int32_t value, const std::any& a, const std::any& b,
                         const engine::Vector3& position, const engine::Vector3& angles) = 0;
  /// What the item answers about one of its objects (alone or with a value); nothing by default.
  virtual std::any QueryObject(const battle::IItemObject& object) const {
    (void)object;
    return {};
  }
  virtual std::any QueryObject(const battle::IItemObject& object, int32_t value) const {
    (void)object, (void)value;
    return {};
  }
};

}  // namespace kestrel::character
