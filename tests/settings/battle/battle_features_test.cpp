// The battle-scoped features: made when a battle begins, gone when it ends.
#include "settings/battle/BattleFeatures.h"

#include <gtest/gtest.h>

#include "battle/BattleManager.h"
#include "battle/session/SessionCameras.h"
#include "engine/Player.h"
#include "settings/battle/KillerCamera.h"
#include "settings/battle/RouteGuide.h"
#include "settings/battle/TargetViewCamera.h"
#include "settings/battle/Zones.h"

namespace kestrel::settings {
namespace {

// The lifecycle is driven by hand here. The battle manager has to begin first, because the zone
// effect is expected on its game object.
TEST(BattleFeatures, TheyLiveFromTheBattlesBeginToItsEnd) {
  engine::Player player;
  battle::BattleManager::Begin();
  // Beginning the battle manager does not make the features; that takes the lifecycle's
  // OnBattleBegin.
  EXPECT_EQ(BattleFeatures::GetRouteGuide(), nullptr);
  BattleFeatureLifecycle lifecycle;
  lifecycle.OnBattleBegin();
  EXPECT_NE(BattleFeatures::GetRouteGuide(), nullptr);
  EXPECT_NE(BattleFeatures::GetTargetViewCamera(), nullptr);
  ASSERT_NE(BattleFeatures::GetKillerCamera(), nullptr);
  EXPECT_EQ(battle::SessionCameras::GetKillerCamera(), BattleFeatures::GetKillerCamera()) << "filed for the session";
  // The session holds a target view object, not the camera itself, and the next check calls
  // through it, so a null must stop the test here.
  ASSERT_NE(battle::SessionCameras::GetTargetView(), nullptr);
  EXPECT_EQ(battle::SessionCameras::GetTargetView()->GetCameraTarget(), BattleFeatures::GetTargetViewCamera());
  ASSERT_NE(ZoneScreenEffect::GetInstance(), nullptr) << "on the battle manager";
  EXPECT_EQ(ZoneScreenEffect::GetInstance()->gameObject(), battle::BattleManager::GetInstance()->gameObject());
  lifecycle.OnBattleTick();  // no local character: nothing to follow or apply
  // A default PackedId is the answer when nobody is followed.
  EXPECT_EQ(BattleFeatures::GetFollowedId(), ecs::PackedId());
  lifecycle.OnBattleEnd();
  EXPECT_EQ(BattleFeatures::GetRouteGuide(), nullptr);
  EXPECT_EQ(BattleFeatures::GetKillerCamera(), nullptr);
  // The session's entries must be cleared together with the features. Otherwise SessionCameras
  // would go on handing out cameras of a battle that has ended.
  EXPECT_EQ(battle::SessionCameras::GetTargetView(), nullptr);
  EXPECT_EQ(battle::SessionCameras::GetKillerCamera(), nullptr);
  battle::BattleManager::End();
}

}  // namespace
}  // namespace kestrel::settings
