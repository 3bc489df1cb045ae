// Timed weapon states made by id with the controller's aim flag: the row of
// the id, the flag, and the aim weight kept or faded out on entry.

#include <gtest/gtest.h>

#include "WeaponWorld.h"
#include "character/core/CharacterCommander.h"
#include "config/tables/motion_tables.gen.h"

namespace kestrel::character {
namespace {

class WeaponStateCreateTest : public testing::WeaponWorld {};

TEST_F(WeaponStateCreateTest, TheStateTakesTheRowOfItsIdAndTheAimFlag) {
  WeaponController& w = MakeWeapon();
  SetAmmo(20, 50);
  Frame();
  auto* keeps = w.CreateWeaponState<WeaponPhaseState9>(3002, 0);
  auto* fades = w.CreateWeaponState<WeaponPhaseState11>(3002, 1);
  ASSERT_NE(keeps->GetRow(), nullptr);
  EXPECT_EQ(keeps->GetRow()->GetId(), 3002);
  EXPECT_EQ(keeps->GetController(), &w);
  EXPECT_FALSE(keeps->ReleasesAim());
  EXPECT_TRUE(fades->ReleasesAim());
  // An id without a row makes the state without one.
  EXPECT_EQ(w.CreateWeaponState<WeaponPhaseState0>(-5, 1)->GetRow(), nullptr);

  c_->SetWeight(1);
  keeps->Enter();
  Frame(0.1f);
  agent_->GetCommander()->UpdateBlends();
  EXPECT_FLOAT_EQ(c_->GetWeight(), 1);
  fades->Enter();
  Frame(0.1f);
  agent_->GetCommander()->UpdateBlends();
  EXPECT_FLOAT_EQ(c_->GetWeight(), 0);
}

}  // namespace
}  // namespace kestrel::character
