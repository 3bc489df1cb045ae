// The extra gun: one shot and back to the slot item, the wait in motion
// state 2, and nothing fired without a round.
#include <gtest/gtest.h>

#include "WeaponWorld.h"
#include "character/items/ExtraWeaponController.h"
#include "engine/Time.h"

namespace kestrel::character {
namespace {

// The extra gun's controller runs on the base fixture's rifle, ammo and clock, and the tests step
// it with Frame. Its ready state turns a use request into either the shot state or the wait state.
// The shot spends a round, plays the action and, after the row's shot interval, asks the agent to
// switch away. Switches counts those requests, so the tests compare it before and after and need
// no finished switch.
class ExtraWeaponTest : public testing::WeaponWorld {
 protected:
  ExtraWeaponController& MakeExtra() {
    auto* c = static_cast<ExtraWeaponController*>(
        agent_->AdoptController(std::make_unique<ExtraWeaponController>(*agent_, *rifle_)));
    // Setup creates the states and fills the slots, so it has to run before a test enters any of
    // them.
    c->Setup();
    // Makes the base fixture's Frame and Current work on this controller; the agent owns it.
    weapon_ = c;
    return *c;
  }
  int32_t Switches() const { return agent_->GetSwitchRequestCount(); }
};

TEST_F(ExtraWeaponTest, ItsSlotsAreTheExtraGunsStatesAndItsProjectilesAreOfKind23) {
  ExtraWeaponController& extra = MakeExtra();
  EXPECT_NE(dynamic_cast<ExtraWeaponEquipState*>(extra.GetPrimaryState()), nullptr);
  EXPECT_NE(dynamic_cast<ExtraWeaponReadyState*>(extra.GetStateSlotC()), nullptr);
  EXPECT_NE(dynamic_cast<ItemStowedState*>(extra.GetDefaultState()), nullptr);
  EXPECT_NE(dynamic_cast<DrawState*>(extra.GetDrawState()), nullptr);
  EXPECT_NE(dynamic_cast<ExtraWeaponFireState*>(extra.GetShotState()), nullptr);
  EXPECT_NE(dynamic_cast<ExtraWeaponWaitState*>(extra.GetWaitState()), nullptr);
  EXPECT_EQ(extra.GetProjectileObjectKind(), 23);
}

TEST_F(ExtraWeaponTest, AUseRequestFiresOneDayLongShotAndHandsBackOnceTheIntervalPassed) {
  ExtraWeaponController& extra = MakeExtra();
  SetAmmo(5, 0);
  extra.GetStateSlotC()->Enter();
  Frame();
  EXPECT_EQ(Current(), extra.GetStateSlotC()) << "no use request, no shot";
  EXPECT_EQ(Ammo().First, 5);

  // This flag is the use request the ready state looks for; the frame above shows that nothing is
  // fired without it.
  extra.SetStateFlag(0, 1);
  const int32_t before = Switches();
  Frame();
  EXPECT_EQ(Current(), extra.GetShotState());
  EXPECT_EQ(Ammo().First, 4);
  EXPECT_EQ(c_->GetActionRef().ActionId, 44);
  // The first value is the length in seconds: 24 x 3600 = 86400, so the switch ends the action
  // rather than its own length.
  EXPECT_EQ(c_->GetActionRef().Params, (battle::FloatPair{86400.0f, 1.0f}));
  EXPECT_EQ(Switches(), before) << "the shot interval has not passed";
  // 0.2 s is past the 0.1 s interval that Shape gives the row, so the hand-back is due in this
  // frame.
  Frame(0.2f);
  EXPECT_EQ(Switches(), before + 1);
  EXPECT_EQ(agent_->GetLastSwitchMode(), 1);
  Frame();
  EXPECT_EQ(Switches(), before + 1) << "asked once while the state stays current";
}

TEST_F(ExtraWeaponTest, WithoutARoundNothingIsFiredAndTheWaitHandsBackAtOnce) {
  ExtraWeaponController& extra = MakeExtra();
  SetAmmo(0, 0);
  const uint8_t action = c_->GetActionRef().ActionId;
  // Entered directly, without going through the ready state, so the shot state itself has to
  // refuse to fire on zero rounds.
  extra.GetShotState()->Enter();
  Frame();
  EXPECT_EQ(Ammo().First, 0);
  EXPECT_EQ(c_->GetActionRef().ActionId, action) << "no action played";

  const int32_t before = Switches();
  extra.GetWaitState()->Enter();
  Frame();
  EXPECT_EQ(Switches(), before + 1);
  EXPECT_NE(Current(), extra.GetShotState());
}

TEST_F(ExtraWeaponTest, InMotionState2TheShotWaitsUntilWeaponActionsGoThrough) {
  ExtraWeaponController& extra = MakeExtra();
  SetAmmo(5, 0);
  for (int32_t motion : {0, 1, 3}) {
    c_->SetMotionState({motion, 0, 0});
    // Choosing only answers which state would come next; it enters nothing, so the loop can ask
    // again for each motion.
    EXPECT_EQ(extra.ChooseShotState(), extra.GetShotState()) << motion;
  }
  c_->SetMotionState({2, 0, 0});
  // Blocks input for 0.3 s. The two default frames reach 0.1 s, so the wait holds and no round is
  // spent; the 0.3 s frame reaches 0.4 s and the shot goes off.
  agent_->SetInputBlockTime(engine::Time::time() + 0.3f);
  extra.SetStateFlag(0, 1);
  extra.GetStateSlotC()->Enter();
  Frame();
  EXPECT_EQ(Current(), extra.GetWaitState());
  Frame();
  EXPECT_EQ(Current(), extra.GetWaitState());
  EXPECT_EQ(Ammo().First, 5);
  Frame(0.3f);
  EXPECT_EQ(Current(), extra.GetShotState());
  EXPECT_EQ(Ammo().First, 4);
}

}  // namespace
}  // namespace kestrel::character
