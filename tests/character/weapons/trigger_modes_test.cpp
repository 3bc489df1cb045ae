// The trigger modes of a rifle by its configured fire mode: the selector's
// arming, semi, bursts, auto series and safe, driven through the fire input
// of the ready state.

#include <gtest/gtest.h>

#include "WeaponWorld.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

class TriggerModesTest : public testing::WeaponWorld {
 protected:
  /// The fire mode list of the row is the one mode.
  WeaponController& WithMode(int32_t mode) {
    row_.SetModeFlags(mode);
    rifle_->SetWeaponRow(&row_);
    WeaponController& w = MakeWeapon();
    Frame();
    return w;
  }
  /// One frame with the fire button held (or not), its input dispatched.
  void Hold(bool held, float dt = 0.15f) {
    Input().Requests = {};
    Input().Requests[1] = held;
    weapon_->ProcessInput();
    Frame(dt);
  }
  int32_t Loaded() const { return Ammo().First; }
};

TEST_F(TriggerModesTest, SemiNeedsAReleaseBeforeItsFirstShotAndThenFiresOnCadenceWhileHeld) {
  WithMode(4);
  ASSERT_FALSE(weapon_->GetSelectorMode().IsArmed()) << "becoming current disarms the selector";
  Hold(true);
  Hold(true);
  EXPECT_EQ(Loaded(), 30) << "unarmed pulls do nothing";
  Hold(false);
  Hold(true);
  EXPECT_EQ(weapon_->GetCurrentTriggerMode(), &weapon_->GetSemiMode());
  EXPECT_EQ(Loaded(), 29);
  Hold(false);
  EXPECT_EQ(weapon_->GetCurrentTriggerMode(), &weapon_->GetSelectorMode()) << "a release after the interval";
  EXPECT_FALSE(weapon_->GetSelectorMode().IsArmed());
}

TEST_F(TriggerModesTest, ABurstOfThreeWithTwoRoundsFiresTwoAndReturnsAtTheNextPull) {
  WithMode(2);
  SetAmmo(2, 0);
  Hold(false);
  Hold(true);
  EXPECT_EQ(Loaded(), 1);
  EXPECT_FALSE(weapon_->GetCurrentTriggerMode()->IsIdle()) << "a burst is never idle";
  Hold(true);
  EXPECT_EQ(Loaded(), 0);
  EXPECT_EQ(weapon_->GetCurrentTriggerMode(), &weapon_->GetBurst3Mode());
  Hold(true);
  EXPECT_EQ(weapon_->GetCurrentTriggerMode(), &weapon_->GetSelectorMode());

  // A full burst of two ends after its second shot, though the trigger stays held.
  row_.SetModeFlags(8);
  rifle_->SetWeaponRow(&row_);
  SetAmmo(10, 0);
  Hold(false);
  for (int i = 0; i < 4; ++i) Hold(true);
  EXPECT_EQ(Loaded(), 8);
}

TEST_F(TriggerModesTest, AnAutoSeriesCountsItsShotsAndTheNextSeriesStartsAtZero) {
  row_.SetRecoilYMin({1, 2, 3});
  row_.SetRecoilYMax({1, 2, 3});
  WithMode(1);
  std::vector<float> kicks;
  for (int i = 0; i < 3; ++i) {
    Hold(true);
    kicks.push_back(Fire().recoilVelocity.y * row_.GetRecoilKickTime());
  }
  EXPECT_NEAR(kicks[0], 1, 1e-4f);
  EXPECT_NEAR(kicks[1], 2, 1e-4f);
  EXPECT_NEAR(kicks[2], 3, 1e-4f);
  EXPECT_EQ(weapon_->GetAutoMode().GetShotCount(), 3);
  Hold(false);
  EXPECT_EQ(weapon_->GetCurrentTriggerMode(), &weapon_->GetSelectorMode());
  Hold(true);
  EXPECT_NEAR(Fire().recoilVelocity.y * row_.GetRecoilKickTime(), 1, 1e-4f) << "index 0 again";
  // Out of rounds the series ends.
  SetAmmo(0, 0);
  Hold(true);
  EXPECT_EQ(weapon_->GetCurrentTriggerMode(), &weapon_->GetSelectorMode());
}

TEST_F(TriggerModesTest, SafeDoesNothingAndNothingLeavesIt) {
  WithMode(16);
  Hold(true);
  EXPECT_EQ(weapon_->GetCurrentTriggerMode(), &weapon_->GetSafeMode());
  for (bool held : {true, false, true, false}) Hold(held);
  EXPECT_EQ(Loaded(), 30);
  EXPECT_EQ(weapon_->GetCurrentTriggerMode(), &weapon_->GetSafeMode());
}

TEST_F(TriggerModesTest, AFireModeTheSelectorDoesNotKnowIsLoggedOnceAndFiresNothing) {
  kestrel::testing::LogCapture log;
  WithMode(32);  // no listed mode
  for (bool held : {false, true, true, false, true}) Hold(held);
  EXPECT_EQ(Loaded(), 30);
  EXPECT_EQ(weapon_->GetCurrentTriggerMode(), &weapon_->GetSelectorMode());
  EXPECT_EQ(log.Count("fire mode"), 1u);
}

}  // namespace
}  // namespace kestrel::character
