// The scout drone tool of a character: one car per use once the item is set
// up, registered with the battle manager, its spectate list and the battle's
// item objects, and taken out again when the character lets the item go.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "battle/commands/CommandCenter.h"
#include "battle/session/TeamList.h"
#include "character/CharacterFixture.h"
#include "config/tables/battle_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "settings/ToolAssets.h"
#include "world/objects/SceneItemToolItem.h"

namespace kestrel::world::testing {
namespace {

// The item holds a raw pointer to the owner and a reference to the tool settings, so both have to
// outlive it. Members are destroyed in reverse order of declaration, which is why item_ stands
// last.
class DroneToolTest : public character::testing::CharacterWorld {
 protected:
  static constexpr int32_t kGrenadeItem = 10020;  // its second equipment row names physics object 301
  DroneToolTest() {
    spawn_ = Spawn(4);
    owner_ = character::Character::Create(*spawn_, true);
    spectate_ = std::make_shared<battle::TeamList>(battle::TeamList::kSpectate);
    battle::BattleManager::GetInstance()->SetSpectateList(spectate_);
  }
  // The item goes first, while the owner it points to is still whole. The owner may be null when
  // its creation failed, hence the check; the tests assert the same before they use it.
  ~DroneToolTest() override {
    item_.reset();
    if (owner_) owner_->Destroy();
  }
  // A second call in the same test replaces the item: the new one is constructed before the old
  // one is destroyed, so for a moment both exist for the same owner. A count of -1 stands for
  // unlimited uses.
  void MakeItem(int32_t uses) {
    kestrel::testing::LogCapture quiet;  // the owner's grenade has the slot already
    item_ = std::make_unique<SceneItemToolItem>(kGrenadeItem, owner_.get());
    item_->SetAsset(engine::Ref<engine::Object>(&tool_));
    item_->SetCount(uses);
  }
  // Rebuilds the id a car should have from the owner's character id, the car's index and the
  // item's slot. It reads the slot from item_ at each call, so MakeItem must have run; it still
  // works after ReleaseItem, because the item object itself stays alive.
  ecs::PackedId CarId(uint32_t index) const {
    return ecs::PackedId(PackedIdUtil::Compose(9, static_cast<uint32_t>(owner_->GetCharacterId()), index,
                                               item_->GetSlotId()));
  }
  bool Selectable(ecs::PackedId id) {
    const auto& ids = Context().GetSelectableIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }

  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<character::Character> owner_;
  std::shared_ptr<battle::TeamList> spectate_;
  settings::ScoutDroneSettings tool_;
  std::unique_ptr<SceneItemToolItem> item_;
};

TEST_F(DroneToolTest, SettingUpMakesOneRegisteredCarPerUseAndLettingGoTakesThemOut) {
  ASSERT_NE(owner_, nullptr);
  MakeItem(2);
  {
    kestrel::testing::LogCapture quiet;  // the sample item has no model files
    item_->Prepare();
  }
  const auto& cars = item_->GetSceneItems();
  // Fatal on purpose: the loop below indexes both entries.
  ASSERT_EQ(cars.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    SceneItem* car = cars[i].get();
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->IsBuilt()) << i;
    EXPECT_EQ(car->GetId(), CarId(i));
    EXPECT_EQ(car->GetTeamId(), owner_->GetTeamId());
    EXPECT_EQ(car->GetOwnerConfigId(), owner_->GetSpawnConfigId());
    EXPECT_EQ(car->GetToolSettings(), &tool_);
    EXPECT_EQ(car->GetSourceItem(), item_.get());
    EXPECT_EQ(Context().FindItemObject(CarId(i)), car) << "a battle item object";
    EXPECT_EQ(Context().FindSceneItem(CarId(i)), car) << "the scene item the server's messages name";
    EXPECT_TRUE(Selectable(CarId(i))) << "a scene item of the battle manager";
  }
  // Comparing whole vectors also fixes the order, car 0 before car 1, and rules out double
  // entries.
  EXPECT_EQ(spectate_->GetEntries(), (std::vector<ecs::PackedId>{CarId(0), CarId(1)}));

  // Kept just to compare addresses: a rebuilt car would have the same id, so the id could not show
  // that the car was replaced.
  SceneItem* first = cars[0].get();
  item_->BuildCars();
  EXPECT_EQ(item_->GetSceneItems()[0].get(), first) << "a second set-up keeps its cars";

  // Capturing starts after the set-up, so that the errors about absent model files do not count
  // against the release.
  kestrel::testing::LogCapture log;
  item_->ReleaseItem();
  EXPECT_TRUE(item_->GetSceneItems().empty());
  // The ids are computed afresh, so these lookups need no pointer to a car that the item has
  // already let go.
  EXPECT_EQ(Context().FindItemObject(CarId(0)), nullptr);
  EXPECT_EQ(Context().FindSceneItem(CarId(0)), nullptr);
  EXPECT_FALSE(Selectable(CarId(1)));
  EXPECT_TRUE(spectate_->GetEntries().empty());
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(DroneToolTest, AnUnlimitedUseCountMakesNoCarsAndTheBattlesTeardownMayTakeThemFirst) {
  ASSERT_NE(owner_, nullptr);
  MakeItem(-1);
  {
    kestrel::testing::LogCapture log;
    item_->BuildCars();
    // Building directly with an unlimited count reports exactly one error and makes nothing, as no
    // number of cars can be derived from -1.
    EXPECT_EQ(log.Count(engine::LogType::Error, "unlimited"), 1u) << log.Dump();
  }
  EXPECT_TRUE(item_->GetSceneItems().empty());

  MakeItem(1);
  // BuildCars alone is enough to make and register the car; Prepare is not needed first.
  item_->BuildCars();
  kestrel::testing::LogCapture log;
  Context().ReleaseAllItemObjects();  // gives the car back to the item, which keeps it
  EXPECT_EQ(item_->GetSceneItems().size(), 1u);
  // The battle has already dropped its entry for this car, so the item's own release has to cope
  // with a registration that is gone. The error count below would show a second removal.
  item_->ReleaseSceneItems();
  EXPECT_TRUE(item_->GetSceneItems().empty());
  EXPECT_EQ(log.Errors(), 0u) << "nothing removed twice: " << log.Dump();
}

// Covers the order in which set-up comes before the count. Prepare with -1 has to stay quiet,
// unlike a direct BuildCars, and the later count makes the cars.
TEST_F(DroneToolTest, AnItemSetUpBeforeItsCountMakesItsCarsWhenTheCountComesAndNoneAfterItsRelease) {
  ASSERT_NE(owner_, nullptr);
  MakeItem(-1);
  {
    kestrel::testing::LogCapture log;  // the sample item has no model files
    item_->Prepare();
    EXPECT_EQ(log.Count(engine::LogType::Error, "unlimited"), 0u) << "the count is still to come: " << log.Dump();
  }
  EXPECT_TRUE(item_->GetSceneItems().empty());
  // Goes through the command centre instead of SetCount, since it is this route that has to
  // trigger the building on an item already prepared.
  battle::CommandCenter::SetItemCount(item_.get(), 2);  // as the character item gives it
  ASSERT_EQ(item_->GetSceneItems().size(), 2u);
  EXPECT_EQ(item_->GetSceneItems()[1]->GetId(), CarId(1));
  // Cars are not trimmed to the count: going from 2 to 1 leaves both, because a placed car still
  // belongs to the item.
  battle::CommandCenter::SetItemCount(item_.get(), 1);  // one car placed
  EXPECT_EQ(item_->GetSceneItems().size(), 2u) << "a lower count keeps the cars";
  item_->ReleaseItem();
  // A count of 3 would make cars on a prepared item; after the release it must not, or they would
  // stay registered with nobody left to take them out.
  battle::CommandCenter::SetItemCount(item_.get(), 3);
  EXPECT_TRUE(item_->GetSceneItems().empty()) << "no cars after the release";
  EXPECT_EQ(Context().FindItemObject(CarId(0)), nullptr);
}

TEST_F(DroneToolTest, TheCarsArePlacedDrivenAndStoredAgainThroughTheItem) {
  ASSERT_NE(owner_, nullptr);
  MakeItem(2);
  {
    kestrel::testing::LogCapture quiet;  // the sample item has no model files
    item_->Prepare();
  }
  // The item is used through the carrier interface from here on, while the scene item behind the
  // same car shows the effects.
  character::IDroneCarrier& carrier = *item_;
  ASSERT_EQ(carrier.GetCarCount(), 2u);
  // An index equal to the count gives null instead of throwing, so callers can probe past the end.
  EXPECT_EQ(carrier.GetCar(2), nullptr);
  // car and scene are two views of the second car. Both references hold only until ReleaseItem
  // below.
  character::IScoutDrone& car = *carrier.GetCar(1);
  SceneItem& scene = *item_->GetSceneItems()[1];
  EXPECT_EQ(car.GetCarId(), CarId(1));
  EXPECT_FALSE(car.IsInteractable()) << "stored";
  EXPECT_FALSE(car.IsDestroyed());

  const engine::Quaternion turn = engine::Quaternion::Euler(0, 90, 0);
  {
    kestrel::testing::LogCapture quiet;  // no view prefab in the sample data
    car.PlaceAt({1, 0, 2}, turn);
  }
  EXPECT_TRUE(car.IsInteractable()) << "out in the world";
  EXPECT_EQ(car.GetCarPosition(), (engine::Vector3{1, 0, 2}));
  EXPECT_EQ(scene.GetRotation(), turn);
  // Placing sets the aim along with the body, so the car does not start out looking in an old
  // direction.
  EXPECT_EQ(scene.GetAimRotation(), turn);
  car.StartMotion();
  // Compares addresses: the active controller is the car's own local one, not a copy. TakeBack
  // clears it to null again.
  EXPECT_EQ(scene.GetController(), &scene.GetLocalController()) << "the owner drives it";
  car.SetLaunchVelocity({0, 0, 3});
  EXPECT_EQ(scene.GetLocalController().GetVelocity(), (engine::Vector3{0, 0, 3}));
  // Fatal, because the next line dereferences the row to compare the launch speed with its column
  // 9.
  ASSERT_NE(scene.GetThrowableRow(), nullptr);
  EXPECT_EQ(car.GetLaunchSpeed(), scene.GetThrowableRow()->GetColumn9());

  car.TakeBack();
  EXPECT_FALSE(car.IsInteractable()) << "stored again";
  EXPECT_EQ(scene.GetController(), nullptr);
  item_->ReleaseItem();
  // carrier is the item itself, which outlives its cars, so asking it after the release is valid.
  EXPECT_EQ(carrier.GetCarCount(), 0u) << "the cars went with the item";
}

}  // namespace
}  // namespace kestrel::world::testing
