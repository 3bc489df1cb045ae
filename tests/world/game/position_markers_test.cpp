/*
 * Checks how position markers are placed, stored and expired. A PositionMarkerPlacer casts a ray
 * and files a hit in the registry held by GameMain, while pushed markers enter the same registry
 * through AddOrUpdate. Two clocks are involved: the placer's cooldown follows the engine's frame
 * time, and a marker's expiry follows the session's clock. The fixture therefore installs a battle
 * before the registry, and the tests advance the two clocks separately.
 */
#include "world/game/PositionMarkers.h"

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "world/GameMain.h"
#include "world/WorldFixture.h"

namespace kestrel::world::testing {
namespace {

class MarkersTest : public WorldTest {
 protected:
  // The wall is centred at z = 10 and is 1 thick, so a ray from the origin along +z meets its near
  // face at 9.5. That is within the MaxDistance of 20.
  MarkersTest() {
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    settings.Duration = 10;
    settings.Cooldown = 4;
    settings.MaxDistance = 20;
    GameMain::GetInstance().SetMarkerRegistry(std::make_unique<PositionMarkerRegistry>(settings));
    PositionMarkerRegistry::SetSoundPlayer([this](std::string_view name) { sounds.emplace_back(name); });
    Box("wall", {0, 0, 10}, {10, 10, 1});
  }
  ~MarkersTest() override {
    PositionMarkerRegistry::SetSoundPlayer(nullptr);
    GameMain::GetInstance().SetMarkerRegistry(nullptr);
    battle::ActiveBattle::Clear();
  }
  // Dereferences the module's pointer, so it may be used only while a registry is held, not after
  // EndBattle or SetMarkerRegistry(nullptr).
  static PositionMarkerRegistry& Registry() { return *GameMain::GetInstance().GetMarkerRegistry(); }
  // Sets the session's clock alone; the cooldown does not move with it.
  static void SessionAt(float t) { battle::ActiveBattle::GetSession()->GetClock().Reset(t); }

  PositionMarkerPlacer::Settings settings;
  std::vector<std::string> sounds;
};

TEST_F(MarkersTest, PlacingCoolsDownWhetherTheRayHitsOrNot) {
  PositionMarkerPlacer placer(settings);
  for (int i = 0; i < 20; ++i) Frame(0.25);  // 5 s of real time
  SessionAt(100);
  EXPECT_FALSE(placer.Place({0, 0, 0}, {0, 0, -1})) << "a miss";
  EXPECT_EQ(Registry().Count(), 0);
  EXPECT_FLOAT_EQ(placer.GetCooldownFraction(), 1);
  const float missedAt = placer.GetLastPlaceTime();
  EXPECT_GT(missedAt, 0) << "the miss starts the cooldown";

  Frame(0.25);
  EXPECT_FALSE(placer.Place({0, 0, 0}, {0, 0, 1})) << "inside the cooldown nothing is cast";
  // The refused attempt leaves the stored time as it was, so repeated tries during the cooldown do
  // not prolong it.
  EXPECT_EQ(placer.GetLastPlaceTime(), missedAt);
  EXPECT_EQ(Registry().Count(), 0);
  // Together with the frame above this makes 8 * 0.25 = 2 s of the 4 s cooldown, a fraction of
  // 0.5. The nine frames after it bring the total to 4.25 s, and the fraction stops at 0 instead
  // of turning negative.
  for (int i = 0; i < 7; ++i) Frame(0.25);
  EXPECT_NEAR(placer.GetCooldownFraction(), 0.5f, 1e-3f);
  for (int i = 0; i < 9; ++i) Frame(0.25);
  EXPECT_FLOAT_EQ(placer.GetCooldownFraction(), 0);

  EXPECT_TRUE(placer.Place({0, 0, 0}, {0, 0, 1}));
  const PositionMarker* mine = Registry().TryGet(0);
  ASSERT_TRUE(mine) << "filed for the local player";
  EXPECT_NEAR(mine->position.z, 9.5f, 1e-3f);
  // The session stands at 100 and the duration is 10.
  EXPECT_FLOAT_EQ(mine->expiresAt, 110);
  EXPECT_TRUE(mine->active);
  EXPECT_EQ(placer.GetCooldown(), 4);
  EXPECT_EQ(placer.GetMaxDistance(), 20);

  settings.MaxDistance = 5;
  placer.SetSettings(settings);
  // Another 5 s clear the cooldown, so the refusal below comes from the new reach of 5, which is
  // short of the wall at 9.5.
  for (int i = 0; i < 20; ++i) Frame(0.25);
  EXPECT_FALSE(placer.Place({0, 0, 0}, {0, 0, 1})) << "beyond the ray's reach";
}

TEST_F(MarkersTest, ASecondMarkMovesTheRecordAndOnlyANewOwnerRaisesTheEvent) {
  std::vector<int> added;
  const int id = Registry().AddMarkerAdded([&](const PositionMarker& m) { added.push_back(m.owner); });
  Registry().AddOrUpdate(3, 1, 2, 3, 50);
  // The same owner again: position and expiry are replaced, the latter by 52 + 10 = 62, and no
  // second record is made.
  Registry().AddOrUpdate(3, 4, 5, 6, 52);
  EXPECT_EQ(added, std::vector<int>{3});
  EXPECT_EQ(sounds.size(), 2u) << "the sound both times";
  const PositionMarker* m = Registry().TryGet(3);
  ASSERT_TRUE(m);
  EXPECT_VEC_NEAR(m->position, Vector3(4, 5, 6), 0);
  EXPECT_FLOAT_EQ(m->expiresAt, 62);

  Registry().AddOrUpdate(7, 0, 0, 0, 52);
  EXPECT_EQ(added, (std::vector<int>{3, 7})) << "a pushed marker of a new owner";
  Registry().RemoveMarkerAdded(id);
  Registry().AddOrUpdate(8, 0, 0, 0, 52);
  EXPECT_EQ(added.size(), 2u);

  // Expiry against the session's elapsed time: records stay, inactive.
  SessionAt(61.9f);
  Registry().Update();
  EXPECT_TRUE(Registry().TryGet(3)->active);
  // The limit itself counts as expired: at 61.9 the marker is still active, at exactly 62 it is
  // not.
  SessionAt(62);
  Registry().Update();
  EXPECT_FALSE(Registry().TryGet(3)->active);
  EXPECT_EQ(Registry().Count(), 3);
  int walked = 0;
  Registry().ForEach([&](const PositionMarker&) { ++walked; });
  // An empty callback is accepted and ignored.
  Registry().ForEach(nullptr);
  EXPECT_EQ(walked, 3);
  Registry().AddOrUpdate(3, 0, 0, 0, 62);
  EXPECT_TRUE(Registry().TryGet(3)->active) << "renewed";

  Registry().Clear();
  EXPECT_EQ(Registry().Count(), 0);
  EXPECT_FALSE(Registry().TryGet(3));
}

TEST_F(MarkersTest, TheBattlesEndDropsTheMarkers) {
  GameMain& main = GameMain::GetInstance();
  main.SetMarkerPlacer(std::make_unique<PositionMarkerPlacer>(settings));
  Registry().AddOrUpdate(1, 0, 0, 0, 0);
  // The marker set at 0 lasts until 10, so this update must leave it active.
  main.Update();
  EXPECT_TRUE(Registry().TryGet(1)->active) << "driven by the module's update";
  main.EndBattle();
  EXPECT_FALSE(main.GetMarkerRegistry());
  EXPECT_FALSE(main.GetMarkerPlacer());
  main.Update();  // nothing to expire
}

}  // namespace
}  // namespace kestrel::world::testing
