// The two-sight rifle: the timed switches between its modes, what each mode
// asks of the aim, and the trigger zones while the sniper sight aims.
#include <gtest/gtest.h>

#include "ThrownWorld.h"
#include "battle/commands/CommandCenter.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "character/items/DualSightRifleController.h"
#include "config/ConfigTables.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/loadout_tables.gen.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {

// Drives a DualSightRifleController through its modes with inputs and frames, and reads the result
// from the current state, the item's mode, the character's action and the 191 messages. The
// fixture puts a linked weapon into the rifle's slot before it adopts the controller, and TearDown
// puts the plain rifle back while the linked item is still alive. A frame follows each input
// before its effect is checked.
class DualSightRifleTest : public testing::ThrownWorld {
 protected:
  void SetUp() override {
    ThrownWorld::SetUp();
    kestrel::testing::LogCapture quiet;
    linked_ = std::make_unique<LinkedWeaponItem>(10050, c_.get());  // row 1005: switch 0.5 on, 0.4 off, factor 2
    slot_ = rifle_->GetSlotId();
    c_->RemoveItem(slot_, rifle_);
    c_->AddItem(slot_, linked_.get());
    rifle = &Adopt<DualSightRifleController>(*linked_);
  }
  void TearDown() override {
    c_->RemoveItem(slot_, linked_.get());
    c_->AddItem(slot_, rifle_);
    ThrownWorld::TearDown();
  }
  ActionState* Now() const { return Current(*rifle); }
  // Keeps the third field of each 191 message: 101 for a switch to mode 1, 102 for one to mode 0.
  std::vector<int64_t> Codes191() const {
    std::vector<int64_t> codes;
    for (const auto& e : Sent(191)) codes.push_back(std::get<2>(e));
    return codes;
  }

  std::unique_ptr<LinkedWeaponItem> linked_;
  uint16_t slot_ = 0;
  DualSightRifleController* rifle = nullptr;
};

TEST_F(DualSightRifleTest, ItsSlotsHoldTheSightStates) {
  // The accessors return general state pointers, so the casts check the real type; a wrong state
  // gives null.
  EXPECT_NE(dynamic_cast<DualSightRifleDirectState*>(rifle->GetStateSlotC()), nullptr);
  EXPECT_NE(dynamic_cast<DualSightRifleReadyState*>(rifle->GetAimState()), nullptr);
  EXPECT_NE(dynamic_cast<DualSightRifleTransitionState*>(rifle->GetSightTransition()), nullptr);
  EXPECT_NE(dynamic_cast<DualSightRifleOnState*>(rifle->GetSightOnState()), nullptr);
  EXPECT_NE(dynamic_cast<DualSightRifleOffState*>(rifle->GetSightOffState()), nullptr);
}

TEST_F(DualSightRifleTest, ASwitchSetsTheModeAtItsStartAndReturnsAfterDurationTimesFactor) {
  rifle->GetStateSlotC()->Enter();
  Frame();
  rifle->HandleInputPhase(DualSightRifleController::kSightOffInput, {});
  Frame();
  EXPECT_EQ(Now(), rifle->GetStateSlotC()) << "input 20 in mode 0 does nothing";
  EXPECT_TRUE(Sent(191).empty());

  rifle->HandleInputPhase(DualSightRifleController::kSightOnInput, {});
  Frame();
  ASSERT_EQ(Now(), rifle->GetSightOnState());
  // The mode changes as the switch begins, while its 1 s is still running.
  EXPECT_EQ(linked_->GetMode(), 1);
  EXPECT_EQ(c_->GetActionRef().ActionId, 29);
  // The raw duration and the factor: 0.5 x 2 gives the 1 s the state lasts.
  EXPECT_EQ(c_->GetActionRef().Params, (battle::FloatPair{0.5f, 2.0f}));
  EXPECT_FLOAT_EQ(c_->GetInverseScale(), 0.5f)
      << "the animator runs at 1 / 2: the action carries the scale, not its inverse";
  EXPECT_EQ(Codes191(), std::vector<int64_t>{101});
  rifle->HandleInputPhase(DualSightRifleController::kSightOnInput, {});
  Frame(0.9f);
  EXPECT_EQ(Now(), rifle->GetSightOnState()) << "0.5 x 2 s have not passed";
  EXPECT_EQ(Codes191(), std::vector<int64_t>{101}) << "a second request for mode 1 is refused";
  // Takes the switch past 1 s. The request refused on the way must not start another one.
  Frame(0.2f);
  EXPECT_EQ(Now(), rifle->GetStateSlotC());

  rifle->HandleInputPhase(DualSightRifleController::kSightOnInput, {});
  Frame();
  EXPECT_EQ(Now(), rifle->GetStateSlotC()) << "input 19 in mode 1 does nothing";
  rifle->HandleInputPhase(DualSightRifleController::kSightOffInput, {});
  Frame();
  EXPECT_EQ(Now(), rifle->GetSightOffState());
  EXPECT_EQ(linked_->GetMode(), 0);
  // The way back has its own duration: 0.4 x 2 = 0.8 s.
  EXPECT_EQ(c_->GetActionRef().Params, (battle::FloatPair{0.4f, 2.0f}));
  EXPECT_EQ(Codes191(), (std::vector<int64_t>{101, 102}));
}

TEST_F(DualSightRifleTest, TheSniperSightScalesTheAimAndRaisesTheFlag) {
  // The shared settings are changed in place, so the old factors are put back at the end. The
  // checks are EXPECTs, which do not leave the test, so a failed one still reaches that restore.
  auto& drag = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).DragSensitivitySettings;
  const float h = drag.SniperFactorH, v = drag.SniperFactorV;
  // Percentages: 40 becomes 0.4 and 70 becomes 0.7. The two differ so that a mix-up of the factors
  // would show.
  drag.SniperFactorH = 40;
  drag.SniperFactorV = 70;
  // In mode 0 the factors stay at 1 whatever the settings hold.
  EXPECT_FLOAT_EQ(rifle->GetAimFactor(1), 1.0f);
  EXPECT_FLOAT_EQ(rifle->GetAimFactorB(), 1.0f);
  EXPECT_EQ(rifle->GetAimFlag(), 0);
  linked_->SetMode(1);
  EXPECT_FLOAT_EQ(rifle->GetAimFactor(1), 0.4f);
  EXPECT_FLOAT_EQ(rifle->GetAimFactorB(), 0.7f);
  EXPECT_EQ(rifle->GetAimFlag(), 1);
  drag.SniperFactorH = h;
  drag.SniperFactorV = v;
}

TEST_F(DualSightRifleTest, AimingInTheSniperSightSwitchesTheTriggerZonesOffUntilItEnds) {
  battle::TriggerZoneSet& zones = Context().GetTriggerRegistry();
  SetAmmo(5, 10);
  agent_->SetModeToggle(true);
  c_->SetWeight(1);
  battle::CommandCenter::SetCounter(linked_.get(), 1);
  rifle->GetAimState()->Enter();
  Frame();
  EXPECT_FALSE(zones.IsEnabled());
  // Input 20 goes through the transition, which ends in the switch to mode 0.
  rifle->HandleInputPhase(DualSightRifleController::kSightOffInput, {});
  Frame();
  EXPECT_EQ(Now(), rifle->GetSightTransition());
  // Leaving the aim state is enough; the zones do not wait for the transition to finish.
  EXPECT_TRUE(zones.IsEnabled()) << "the exit switches them on";
  rifle->HandleInputPhase(DualSightRifleController::kSightOnInput, {});  // mode 1 already: not remembered
  // The aim-out runs over the scoped sight's own aim-out time (its row's 0.2 s; the item's row has none).
  Frame(0.1f);
  EXPECT_EQ(Now(), rifle->GetSightTransition());
  // Stops after 40 frames, so a transition that never ends fails the next check and does not hang
  // the test.
  for (int i = 0; i < 40 && Now() == rifle->GetSightTransition(); ++i) Frame(0.1f);
  EXPECT_EQ(Now(), rifle->GetSightOffState());
  Frame();  // the mode command applies with the battle clock
  EXPECT_EQ(linked_->GetMode(), 0);

  // The same aim state again, now in mode 0, shows that the mode and not the aiming decides about
  // the zones.
  rifle->GetAimState()->Enter();
  Frame();
  EXPECT_TRUE(zones.IsEnabled()) << "mode 0 keeps them on";
  agent_->SetModeToggle(false);
}

}  // namespace
}  // namespace kestrel::character
