// The held-report weapon: message 520 when its weapon becomes or stops being
// the held item, the carry mode it gives the agent, and input 7 handed on
// after the switch to it.
#include <gtest/gtest.h>

#include "character/StandInRows.h"
#include "ThrownWorld.h"
#include "character/items/HeldReportWeaponController.h"

namespace kestrel::character {
namespace {

/// The state in hand: records its inputs; whether its item may start an action is the test's.
class InHandState final : public ActionState {
 public:
  bool CanStartAction() const override { return canStart; }
  void HandleInput(int32_t code, const std::any&) override { codes.push_back(code); }
  bool canStart = true;
  std::vector<int32_t> codes;
};

class HeldReportTest : public testing::ThrownWorld {
 protected:
  std::vector<int64_t> Held520() const {
    std::vector<int64_t> values;
    for (const auto& e : Sent(520)) values.push_back(std::get<1>(e));
    return values;
  }
  Equipment* Weapon() const { return c_->GetLoadoutEquipment2(); }
  testing::StandInRows standInRows_;
  std::unique_ptr<Equipment> standIn_;
};

TEST_F(HeldReportTest, OnlyChangesOfWhetherTheWeaponIsHeldAreSent) {
  auto& held = Adopt<HeldReportWeaponController>(*Weapon());
  EXPECT_TRUE(Held520().empty()) << "not held at the start: nothing sent";
  c_->SelectEquipmentById(Weapon()->GetSlotId());
  EXPECT_TRUE(held.IsHeld());
  EXPECT_EQ(Held520(), std::vector<int64_t>{1});
  EXPECT_EQ(agent_->GetCarryMode(), 1);

  c_->SelectEquipmentById(rifle_->GetSlotId());
  EXPECT_EQ(Held520(), (std::vector<int64_t>{1, 0}));
  EXPECT_EQ(agent_->GetCarryMode(), 3) << "stowed wins over the held flag the handler had not yet cleared";
  c_->SelectEquipmentById(c_->GetLoadoutEquipment1()->GetSlotId());
  c_->SelectEquipmentById(rifle_->GetSlotId());
  EXPECT_EQ(Held520(), (std::vector<int64_t>{1, 0})) << "changes between other items send nothing";
}

TEST_F(HeldReportTest, InUseButNotHeldIsStatusTwo) {
  auto& held = Adopt<HeldReportWeaponController>(*Weapon());
  c_->SetActiveEquipment(Weapon());
  EXPECT_FALSE(held.IsStowed());
  EXPECT_FALSE(held.IsHeld());
  EXPECT_EQ(held.GetStatusValue(), 2);
  EXPECT_EQ(agent_->GetCarryMode(), 2);
}

TEST_F(HeldReportTest, Input7SwitchesToTheWeaponThenHandsTheInputToTheControllerInHand) {
  auto* inHand = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, *rifle_));
  auto* state = inHand->AddState<InHandState>(nullptr);
  state->Enter();
  inHand->UpdateStates();
  agent_->SetHeldController(inHand);
  // The weapon stands for the rifle (loadout kind 1): the rifle stays in the hands. It shares the grenade's
  // slot, unregistered.
  ASSERT_NE(standInRows_.Add(1002, 1090, 2, 1), nullptr);
  {
    kestrel::testing::LogCapture quiet;
    standIn_ = std::make_unique<Equipment>(10900, c_.get());
  }
  Equipment* weapon = standIn_.get();
  auto& held = Adopt<HeldReportWeaponController>(*weapon);
  ASSERT_NE(dynamic_cast<HeldReportWeaponReadyState*>(held.GetStateSlotC()), nullptr);
  held.GetStateSlotC()->Enter();
  Frame();

  const int32_t before = agent_->GetSwitchRequestCount();
  held.HandleInputPhase(6, {});
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before) << "other inputs are ignored";
  held.HandleInputPhase(7, {});
  ASSERT_EQ(agent_->GetSwitchRequestCount(), before + 1);
  EXPECT_EQ(agent_->GetLastSwitchRequest()->Item, weapon);
  EXPECT_EQ(agent_->GetLastSwitchMode(), 1);
  EXPECT_TRUE(state->codes.empty()) << "handed on only once the switch is done";
  CompleteSwitch();
  EXPECT_EQ(state->codes, std::vector<int32_t>{7});

  state->canStart = false;
  held.HandleInputPhase(7, {});
  CompleteSwitch();
  EXPECT_EQ(state->codes, std::vector<int32_t>{7}) << "the item in hand may not start an action";
}

}  // namespace
}  // namespace kestrel::character
