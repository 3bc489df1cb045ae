// The quick use: the stowed item's input 12 plays action 16 in the state
// machine of the controller in hand, once, and only where that state allows it.
#include <gtest/gtest.h>

#include <optional>

#include "WeaponWorld.h"
#include "character/items/QuickUseItemController.h"
#include "config/tables/loadout_tables.gen.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

/// A state in hand that refuses item use.
class RefusingState final : public ActionState {
 public:
  bool CanUseItem() const override { return false; }
};

// Keeps two controllers side by side: the rifle's, in hand, and the quick-use one, whose item
// stays stowed. Press feeds input 12 to the stowed one, and Current() then shows the state running
// in the hands. SetUp fixes the duration at 0.5 s, and TearDown puts back the settings and the row
// that the tests change.
class QuickUseTest : public testing::WeaponWorld {
 protected:
  void SetUp() override {
    WeaponWorld::SetUp();
    saved_ = Settings();
    Settings().QuickUseDuration = 0.5f;
    Settings().QuickUseFadeTime = 0.1f;
  }
  void TearDown() override {
    // The row belongs to the config tables and not to the fixture, so a changed kind would
    // otherwise leak into later tests.
    if (keptRow_ && keptKind_) keptRow_->SetLoadoutKind(*keptKind_);
    Settings() = saved_;
    WeaponWorld::TearDown();
  }
  // The settings are one shared instance that is const to its users; the cast lets the tests write
  // to it, which is why saved_ exists.
  static settings::BattleSettings::QuickUseGroup& Settings() {
    return const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).QuickUse;
  }
  QuickUseItemController& MakeQuickUse() {
    // A quick-use row pairs the item with the first loadout item: its equip keeps the rifle in the hands.
    auto* row = const_cast<config::EquipmentRow*>(c_->GetLoadoutEquipment2()->GetConfig());
    // Only the first call saves the kind. A second call would otherwise record the 1 written here
    // as the original.
    if (row && !keptKind_) {
      keptKind_ = row->GetLoadoutKind();
      keptRow_ = row;
      row->SetLoadoutKind(1);
    }
    auto* c = static_cast<QuickUseItemController*>(
        agent_->AdoptController(std::make_unique<QuickUseItemController>(*agent_, *c_->GetLoadoutEquipment2())));
    // Setup comes first, and only then is the default state entered, so the item starts out
    // stowed.
    c->Setup();
    c->GetDefaultState()->Enter();
    return *c;
  }
  void Press(QuickUseItemController& item) { item.HandleInputPhase(12); }

  settings::BattleSettings::QuickUseGroup saved_;
  config::EquipmentRow* keptRow_ = nullptr;
  std::optional<int32_t> keptKind_;
};

TEST_F(QuickUseTest, TheUseRunsInTheControllerInHandForTheDurationTimesTheRateThenReady) {
  WeaponController& rifle = MakeWeapon();
  c_->SetActiveEquipment(rifle_);
  auto* rifleE = const_cast<config::EquipmentRowE*>(rifle_->GetConfigE());
  ASSERT_NE(rifleE, nullptr);
  const float kept = rifleE->GetColumn3();
  rifleE->SetColumn3(2.0f);
  // Restored by a destructor because a failed ASSERT returns from the test early and would skip a
  // plain assignment at the end.
  struct Restore {
    config::EquipmentRowE* row;
    float value;
    ~Restore() { row->SetColumn3(value); }
  } restore{rifleE, kept};
  QuickUseItemController& item = MakeQuickUse();
  ASSERT_NE(dynamic_cast<QuickUseStowedState*>(item.GetDefaultState()), nullptr);
  ASSERT_NE(item.GetPrimaryState(), nullptr);
  ASSERT_NE(item.GetDrawState(), nullptr);

  Press(item);
  auto* use = dynamic_cast<QuickUseState*>(Current());
  ASSERT_NE(use, nullptr) << "the rifle's controller runs it";
  EXPECT_EQ(item.GetStateMachine().GetCurrent(), item.GetDefaultState()) << "the item stays stowed";
  EXPECT_EQ(c_->GetActionRef().ActionId, 16);
  EXPECT_EQ(c_->GetActionRef().Params, (battle::FloatPair{0.5f, 2.0f})) << "the in-use item's rate";
  EXPECT_EQ(Sent(550).size(), 1u);

  Press(item);
  EXPECT_EQ(Sent(550).size(), 1u) << "a second press during action 16 does nothing";
  EXPECT_EQ(Current(), use);

  // The use lasts 0.5 * 2 = 1 s: at 0.9 s it still runs, and at 1.1 s the ready state has
  // followed.
  Frame(0.9f);
  EXPECT_EQ(Current(), use) << "0.5 s times 2";
  Frame(0.2f);
  EXPECT_EQ(Current(), rifle.GetReadyState());
}

TEST_F(QuickUseTest, AStateInHandThatRefusesItemUseGetsNoQuickUse) {
  WeaponController& rifle = MakeWeapon();
  QuickUseItemController& item = MakeQuickUse();
  ActionState* refusing = rifle.AddState<RefusingState>(nullptr);
  refusing->Enter();
  // Counted after the refusing state is entered, so that only a switch caused by the press could
  // change it.
  const int32_t switches = agent_->GetSwitchRequestCount();
  Press(item);
  EXPECT_EQ(Current(), refusing);
  EXPECT_TRUE(Sent(550).empty());
  EXPECT_EQ(agent_->GetSwitchRequestCount(), switches);
}

TEST_F(QuickUseTest, LeavingTheUseEarlyStopsItsEnd) {
  WeaponController& rifle = MakeWeapon();
  QuickUseItemController& item = MakeQuickUse();
  ActionState* other = rifle.AddState<RefusingState>(nullptr);
  Press(item);
  ASSERT_NE(dynamic_cast<QuickUseState*>(Current()), nullptr);
  other->Enter();
  // Two seconds is well past the 0.5 s duration, so an end still pending from the use would have
  // replaced the other state by now.
  Frame(2.0f);
  EXPECT_EQ(Current(), other) << "the ready state does not follow an early exit";
}

}  // namespace
}  // namespace kestrel::character
