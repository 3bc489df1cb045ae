// The small item controllers: the toxin-removal toggle, the object link kept
// valid, the sensor device's kinds and reach, and the stowed-weapon variant.
#include <gtest/gtest.h>

#include "WeaponWorld.h"
#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "character/items/SmallItemControllers.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {

// Puts each small controller on a loadout item and checks what it does to that item or reports
// about itself. Adopt gives the controller to the agent, sets it up and makes it the driven one;
// the tests then send input phases, enter states by hand or raise the context's despawn event.
// Results are read from the item's properties, the state machine or the settings.
class SmallItemControllersTest : public testing::WeaponWorld {
 protected:
  template <class T>
  T& Adopt(Equipment& item) {
    // The agent owns the controller from here on, and the reference returned is only borrowed.
    // Setup runs before any test asks for a state.
    auto* c = static_cast<T*>(agent_->AdoptController(std::make_unique<T>(*agent_, item)));
    c->Setup();
    driven_ = c;
    return *c;
  }
  Equipment& Second() const { return *c_->GetLoadoutEquipment2(); }
};

TEST_F(SmallItemControllersTest, TheToxinRemovalTogglesOnInput12AndItsStowedStateSetsTheItemInactive) {
  auto& removal = Adopt<RemoveToxinController>(Second());
  ASSERT_NE(removal.GetActiveState(), nullptr);
  ASSERT_NE(removal.GetStowedState(), nullptr);
  removal.GetStowedState()->Enter();
  // The inactive flag is read after a frame, while the switch to active by input 12 is checked at
  // once, without one.
  Frame();
  EXPECT_FALSE(Second().Get(battle::prop::SetActive{}));
  removal.HandleInputPhase(5);
  EXPECT_EQ(removal.GetStateMachine().GetCurrent(), removal.GetStowedState()) << "other inputs are ignored";

  removal.HandleInputPhase(12);
  EXPECT_EQ(removal.GetStateMachine().GetCurrent(), removal.GetActiveState());
  EXPECT_TRUE(Second().Get(battle::prop::SetActive{}));
  // A second 12 does not toggle back: the active state is left here only when the stowed state is
  // entered directly.
  removal.HandleInputPhase(12);
  EXPECT_EQ(removal.GetStateMachine().GetCurrent(), removal.GetActiveState()) << "no way back of its own";

  removal.GetStowedState()->Enter();
  Frame();
  EXPECT_FALSE(Second().Get(battle::prop::SetActive{}));
}

TEST_F(SmallItemControllersTest, TheLinkIsClearedByItsObjectsEventEvenWhenTheContextForgotTheObject) {
  auto& linked = Adopt<LinkedObjectController>(Second());
  // Bare ids with no object behind them, so the link can be cleared only by comparing the event's
  // id.
  const ecs::PackedId object{0x1234}, other{0x5678};
  battle::CommandCenter::SetLinkedObject(&Second(), object);
  Context().ObjectDespawned.Raise(other);
  EXPECT_EQ(Second().GetLinkedObjectId(), object) << "another object's event";
  // Not in hand, and not known to the context (item objects are dropped before their event).
  Context().ObjectDespawned.Raise(object);
  EXPECT_EQ(Second().GetLinkedObjectId(), ecs::PackedId());

  // The link was cleared above, so it is set again after the release. It then survives the same
  // event that cleared it before.
  linked.Release();
  battle::CommandCenter::SetLinkedObject(&Second(), object);
  Context().ObjectDespawned.Raise(object);
  EXPECT_EQ(Second().GetLinkedObjectId(), object) << "released: no longer listening";
}

TEST_F(SmallItemControllersTest, TheSensorDeviceSearchesKind37WithTheRetrieveBlocksReach) {
  auto& sensor = Adopt<SensorDeviceController>(Second());
  // The expected values come from the settings themselves, so tuning the reach does not break the
  // test.
  const auto& reach = settings::BattleSettings::GetInstance().RetrieveSettings;
  EXPECT_EQ(sensor.GetObjectKind(), 37);
  EXPECT_EQ(sensor.GetReachDistance(), reach.MaxDistance);
  EXPECT_EQ(sensor.GetAimLineDistance(), reach.MaxSightDistance);
  EXPECT_EQ(sensor.GetEdgeAngle(), reach.EdgeAngle);
  EXPECT_EQ(sensor.GetTargetBounds().center, engine::Vector3());
  EXPECT_EQ(sensor.GetTargetBounds().size(), reach.BoxSize);
}

TEST_F(SmallItemControllersTest, TheStowedWeaponVariantAlwaysUsesTheAlternateValue) {
  auto& variant = Adopt<HeldWeaponVariantController>(Second());
  EXPECT_TRUE(variant.UsesAlternateValue());
  // The basic controller on the rifle is the contrast: it shows that the alternate value belongs
  // to the variant and is not a shared default.
  auto& basic = Adopt<BasicItemController>(*rifle_);
  EXPECT_FALSE(basic.UsesAlternateValue());
  EXPECT_EQ(basic.GetStates().size(), 0u) << "it adds no states";
}

}  // namespace
}  // namespace kestrel::character
