#pragma once
// The scout drone tool a character carries: once the item is set up it makes
// one car per use (ids of kind 9 with the owner's character id, the index and
// the item's slot), registers each with the battle manager, its spectate list
// and the battle context's item objects, and keeps them for the battle. An item
// set up before its use count is known (the character item that gives it is
// installed after the view) makes its cars when the count comes. The
// character letting the item go takes them out again. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/context/BattleObjects.h"
#include "character/core/Equipment.h"
#include "character/items/ToolItems.h"
#include "character/items/ScoutDroneController.h"
#include "world/objects/ScoutDrone.h"
#include "world/objects/SceneItem.h"

namespace kestrel::world {

class SceneItemToolItem final : public character::Row84Item,
                                public battle::ISourceItem,
                                public character::IDroneCarrier {
 public:
  /// The stem of the equipment rows' class column that makes this item.
  static constexpr const char* kStem = "ScoutDrone";
  static constexpr uint32_t kCarKind = 9;

  SceneItemToolItem(int32_t itemConfigId, character::Character* owner);
  ~SceneItemToolItem() override;

  /// The item's own set-up, then the cars (none yet while the count is unlimited).
  void Prepare() override;
  using Row84Item::Set;
  /// A known count on a set-up item makes the cars it still lacks.
  void Set(battle::prop::SetItemCount, const int32_t& count) override;
  /// One car per use at each index that has none yet. An unlimited use count, or an item
  /// without an owner, is logged and makes no car.
  void BuildCars();
  /// Takes every car out of the battle in order; an empty entry stops there and leaves the
  /// list as it is. After the last car the list is emptied and the item's view released.
  void ReleaseSceneItems();
  const std::vector<std::unique_ptr<SceneItem>>& GetSceneItems() const { return cars_; }
  /// The cars as the drone controller places and takes them back, in order (an empty entry gives null).
  size_t GetCarCount() const override { return drivers_.size(); }
  character::IScoutDrone* GetCar(size_t index) const override {
    return index < drivers_.size() ? drivers_[index].get() : nullptr;
  }

  void ReleaseItem() override { ReleaseSceneItems(); }
  /// The battle gave a car back (its teardown): the car stays with the item until the item goes.
  void Release(battle::IItemObject* object, int32_t reason) override { (void)object, (void)reason; }

 private:
  /// Out of the battle and dropped, in order; false (the list kept) at an empty entry.
  bool RemoveCars();
  static void RemoveCar(SceneItem& car);
  bool prepared_ = false;
  std::vector<std::unique_ptr<SceneItem>> cars_;
  /// One per entry of cars_, over the same car.
  std::vector<std::unique_ptr<ScoutDrone>> drivers_;
};

/// Registers the drone tool's item class (idempotent).
void RegisterSceneItemTools();

}  // namespace kestrel::world
