#pragma once
// An item a character carries, made from an item config id: it keeps its item
// row and its equipment's rows of the five equipment tables for its whole
// life, and registers with its owner under the row's 16-bit slot id.
// The item kinds derive from it. Main thread only.

#include <any>
#include <cstdint>
#include <memory>
#include <optional>

#include "battle/commands/Properties.h"
#include "battle/context/BattleObjects.h"
#include "character/core/HandProfile.h"
#include "config/tables/LoadoutRules.h"
#include "engine/AnimatorController.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"
#include "settings/EquipmentSoundSet.h"

namespace kestrel::character {

class Character;

class Equipment : public battle::IProperty<battle::prop::SetItemCount>,
                  public battle::IProperty<battle::prop::SetActive> {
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
  /// The profiles that hold the character's first and second hand for this item (the shared default without one).
  virtual HandProfile& GetFirstHandProfile() const { return HandProfiles::Default(0); }
  virtual HandProfile& GetSecondHandProfile() const { return HandProfiles::Default(0); }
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
  void SetOwner(Character* owner) { owner_ = owner; }

  int32_t Get(battle::prop::SetItemCount) const override { return count_; }
  void Set(battle::prop::SetItemCount, const int32_t& count) override { count_ = count; }
  bool Get(battle::prop::SetActive) const override { return enabled_; }
  void Set(battle::prop::SetActive, const bool& on) override { enabled_ = on; }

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
};

/// What a remote character keeps for one of its items.
class RemoteEquipmentModule {
 public:
  RemoteEquipmentModule(Character& owner, Equipment& item) : owner_(owner), item_(item) {}
  virtual ~RemoteEquipmentModule() = default;
  Character& GetOwner() const { return owner_; }
  Equipment& GetItem() const { return item_; }

 private:
  Character& owner_;
  Equipment& item_;
};

}  // namespace kestrel::character
