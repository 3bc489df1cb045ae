#pragma once
// Tool kinds that number or drive objects of the scene: numbered launch data
// for thrown or fired objects, a companion item found through chained rows,
// the item with which a character operates a mounted weapon, a range
// indicator, and placeable devices. Scene objects are the world's, reached
// through the interfaces here and in the placeable kind. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/commands/Properties.h"
#include "battle/context/BattleObjects.h"
#include "character/core/Equipment.h"
#include "character/core/PlaceableItem.h"
#include "character/items/ToolItems.h"
#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::config {
class PhysicsObjectRow;
class WeaponRow;
}  // namespace kestrel::config
namespace kestrel::settings {
class PlacedDeviceAsset;
}

namespace kestrel::character {

class IOperableObject;
class IWeaponView;
class MountedWeaponItem;

/// One launch of a launch-data item: its id, physics row and team, and its stage (1 while ready).
class LaunchData : public ISpawnData, public battle::IProperty<battle::prop::SetStage> {
 public:
  static constexpr uint32_t kReadyStage = 1;
  LaunchData(ecs::PackedId id, const config::PhysicsObjectRow* row, int32_t teamId)
      : id_(id), row_(row), teamId_(teamId) {}
  ecs::PackedId GetId() const override { return id_; }
  const config::PhysicsObjectRow* GetPhysicsObjectRow() const { return row_; }
  int32_t GetTeamId() const { return teamId_; }
  bool IsReady() const { return stage_ == kReadyStage; }
  uint32_t Get(battle::prop::SetStage) const override { return stage_; }
  void Set(battle::prop::SetStage, const uint32_t& stage) override { stage_ = stage; }

 private:
  ecs::PackedId id_;
  const config::PhysicsObjectRow* row_;
  int32_t teamId_;
  uint32_t stage_ = kReadyStage;
};

/// Numbered launches, one launch-data object per launch slot (ids of kind 15).
class LaunchDataToolItem : public Equipment {
 public:
  static constexpr uint32_t kLaunchKind = 15;

  using Equipment::Equipment;
  /// -1 for a finite use count of 0; else the first slot that is empty or still ready, or the
  /// number of slots when none is.
  int32_t GetNextLaunchIndex() const;
  int32_t FindFreeSpawnSlot() const { return GetNextLaunchIndex(); }
  /// The slot's launch data, made on first ask (slots before it are left empty). An index outside
  /// 0 to 255 is logged and gives none.
  LaunchData* GetLaunchData(int32_t index);
  LaunchData* GetSpawnData(int32_t index) override { return GetLaunchData(index); }
  /// Submits the ready stage for every launch made.
  void ResetLaunches();
  void ResetLaunchObjects() { ResetLaunches(); }
  const std::vector<std::unique_ptr<LaunchData>>& GetLaunches() const { return launches_; }

 private:
  std::vector<std::unique_ptr<LaunchData>> launches_;
};

/// The companion of an item, found through its rows: row B's physics object names the companion's
/// equipment id; the owner's item in that equipment's slot is taken, else one is made for the owner (or
/// kept in `kept` without one). Null, logged under `who`, without a physics object row; an item whose
/// companion is not `required` has none, unlogged, when its rows name none.
Equipment* MakeCompanion(Equipment& item, std::unique_ptr<Equipment>& kept, const char* who, bool required = true);

/// An item whose companion is found through its rows: row B's physics object names the companion's
/// equipment id; the owner's item in that equipment's slot is taken, else one is made for the
/// owner. The first form keeps it as its linked item, the second as its second linked item.
class SubItemToolItem : public Equipment {
 public:
  SubItemToolItem(int32_t itemConfigId, Character* owner, bool second = false);
  void Prepare() override;
  Equipment* GetCompanion() const { return second_ ? GetSecondLinkedItem() : GetLinkedItem(); }

 private:
  bool second_;
  std::unique_ptr<Equipment> ownCompanion_;
};

class SecondSubItemToolItem final : public SubItemToolItem {
 public:
  SecondSubItemToolItem(int32_t itemConfigId, Character* owner) : SubItemToolItem(itemConfigId, owner, true) {}
};

/// The item with which a character operates a mounted weapon of the scene: its linked object is the
/// operable object, whose handler is the weapon. Without a handler the queries answer defaults.
class OperatorItem : public Row60Item {
 public:
  using Row60Item::Row60Item;
  /// A character that goes while linked lets its gun go.
  ~OperatorItem() override;
  using Row60Item::Get;
  using Row60Item::Set;
  /// The link is the character's hold on the gun: the gun linked so far is let go, the one linked now is
  /// taken over, so another character is not offered it meanwhile.
  void Set(battle::prop::SetLinkedObject tag, const ecs::PackedId& id) override;
  /// How often, in this process, a link took a gun over and an unlink let one go.
  struct HandOvers {
    int taken = 0;
    int letGo = 0;
  };
  static HandOvers GetHandOvers();
  /// The linked object while the battle tracks it as operable; none otherwise.
  IOperableObject* GetOperableView() const;
  /// The operable object's handler as a mounted weapon; none without one.
  MountedWeaponItem* GetViewComponent() const;

  std::string GetTextA() const override;
  std::string GetTextB() const override;
  std::string GetTextC() const override;
  std::string GetTextD() const override;
  float GetTuningB() const;
  float GetFieldOfView() const;
  /// The handler's ids; event sound 1 without one or for 0.
  uint32_t GetSoundIdA() const override;
  uint32_t GetSoundIdB() const override;
  engine::Vector3 GetAnchorPosition() const;
  const config::WeaponRow* GetWeaponRow() const;
  bool IsColumn87Off() const;
  IWeaponView* GetWeaponView() const;
  void ConsumeRound();
  /// The character takes the weapon over (with this item's slot).
  void Attach();
  /// The weapon is let go when this item's owner holds it.
  void Detach();
  /// The item's view refresh, then the handler lets its item go while the object lives.
  void RefreshTarget();
};

/// An item that shows how far it reaches: a stretched indicator from the owner to a target point.
class RangeIndicatorItem : public Equipment {
 public:
  /// The indicator's name is this prefix and the equipment id.
  static constexpr const char* kIndicatorPrefix = "RangeIndicator_";
  /// The scene object the indicators are made under.
  static constexpr const char* kIndicatorRoot = "RangeIndicators";

  using Equipment::Equipment;
  ~RangeIndicatorItem() override;
  /// The settings when they are of the range class, else none; missing settings are logged.
  const settings::PlacedDeviceAsset* GetRangeSettings() const;
  /// The settings as the kind's class: none without; another class raises std::bad_cast.
  const settings::PlacedDeviceAsset* GetKindSettings() const;
  /// Places (making it first, from the battle settings' prefab) the indicator from the owner's
  /// position to the target, its size from the settings' box; nothing without range settings, an
  /// owner or the prefab.
  void ShowRange(const engine::Vector3& target, const engine::Quaternion& rotation);
  engine::Ref<engine::GameObject> GetIndicator() const { return indicator_; }
  /// The linked view's range.
  void ApplyRange();

 private:
  engine::Ref<engine::GameObject> indicator_;
};

/// A placed device object: the placeable object it is, an interaction the battle finds by its
/// target id, and what it is attached to.
class IPlacedDeviceObject : public IPlaceableObject, public battle::IInteraction {
 public:
  virtual std::optional<ecs::PackedId> GetAttachTarget() const = 0;
  virtual void SetAttachTarget(std::optional<ecs::PackedId> id) = 0;
  virtual void Activate() = 0;
};

/// A placeable device on the placeable kind, which makes its views and object source.
class PlacedDeviceItem : public PlaceableItem<IPlacedDeviceObject> {
 public:
  /// Attach ids of these kinds are kept as the object's attach target as they are.
  static constexpr uint32_t kAttachKindA = 21;
  static constexpr uint32_t kAttachKindB = 28;

  using PlaceableItem::PlaceableItem;
  /// The settings as the kind's class: missing ones are logged and give none; another class raises
  /// std::bad_cast.
  const settings::PlacedDeviceAsset* GetKindSettings() const;
  /// Owner state 0, then the object joins the placed list (an object of another class raises
  /// std::bad_cast); null does nothing.
  void AddPlaced(IPlaceableObject* object);
  /// The placement, the attach target (the attach id itself for kinds 21 and 28, else the first
  /// id of the array; neither is logged), activation unless the object is in state 2, the item's
  /// sound group at the object, and the object's interaction with the battle. Null does nothing.
  void OnPlaced(IPlaceableObject* object, const std::vector<ecs::PackedId>& ids,
                std::optional<ecs::PackedId> attachId);
};

/// Registers the kinds above under their stems ("LaunchDataTool", "SubItemTool", "SubItemToolB",
/// "Operator", "RangeIndicator", "PlacedDevice").
void RegisterSceneToolItemKinds();

}  // namespace kestrel::character
