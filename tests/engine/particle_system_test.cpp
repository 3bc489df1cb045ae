// Particle systems as state: simulation by hand, playback on game time, children, prefab fields.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/ParticleSystem.h"
#include "engine/RenderComponents.h"
#include "engine/SerializedAsset.h"
#include "engine/Time.h"
#include "support/LogCapture.h"

namespace kestrel::engine::testing {
namespace {

class ParticleSystemTest : public EngineTest {
 protected:
  ParticleSystemTest() {
    RegisterRenderComponents();
    // The fixed-step results below, such as 0.04 from 0.05, depend on this step length.
    Time::SetFixedDeltaTime(0.02f);
  }
  Ref<ParticleSystem> Make(const char* name, float duration, bool loop) {
    auto system = GameObject::Create(name)->AddComponent<ParticleSystem>();
    system->main().SetDuration(duration);
    system->main().SetLoop(loop);
    return system;
  }
};

TEST_F(ParticleSystemTest, SimulateStepsFromARestartOrFromWhereItIsAndLeavesItPaused) {
  auto looping = Make("Loop", 2, true);
  auto once = Make("Once", 2, false);
  // The order of the rows matters, because both systems are reused. The fourth does not restart:
  // the loop goes on from 0.5 to 1.5, and the one-shot, already at its end, stays at 2.0. A
  // negative time counts as zero.
  struct Case {
    float seconds;
    bool restart, fixed;
    float loopTime, onceTime;
  };
  // Fixed steps of 0.02 s drop the remainder; a loop wraps at 2 s, a one-shot stops there.
  for (const Case& c : {Case{0.05f, true, true, 0.04f, 0.04f}, Case{0.05f, true, false, 0.05f, 0.05f},
                        Case{2.5f, true, true, 0.5f, 2.0f}, Case{1.0f, false, true, 1.5f, 2.0f},
                        Case{-3.0f, true, true, 0.0f, 0.0f}}) {
    looping->Simulate(c.seconds, true, c.restart, c.fixed);
    once->Simulate(c.seconds, true, c.restart, c.fixed);
    EXPECT_NEAR(looping->time(), c.loopTime, 1e-4f) << c.seconds;
    EXPECT_NEAR(once->time(), c.onceTime, 1e-4f) << c.seconds;
    EXPECT_TRUE(looping->isPaused());
    EXPECT_FALSE(looping->isPlaying());
  }
  // Each call counts once, however many fixed steps it runs.
  EXPECT_EQ(looping->simulateCount(), 5);
}

TEST_F(ParticleSystemTest, PlayingFollowsGameTimeAndAOneShotStopsAtItsEnd) {
  auto looping = Make("Loop", 1, true);
  auto once = Make("Once", 1, false);
  EXPECT_TRUE(once->isStopped());
  // Simulate leaves the system paused at 0.5, and Play goes on from there, so one frame of 0.25
  // gives 0.75.
  looping->Simulate(0.5f, false, true, false);
  looping->Play();
  once->Play();
  Frame(0.25);
  EXPECT_NEAR(looping->time(), 0.75f, 1e-4f) << "resumed from the simulated age";
  EXPECT_NEAR(once->time(), 0.25f, 1e-4f);
  // Another full second takes the loop from 0.75 to 1.75, which wraps to 0.75 again. The one-shot
  // would reach 1.25 but is held at its duration of 1.0.
  for (int i = 0; i < 4; ++i) Frame(0.25);
  EXPECT_NEAR(looping->time(), 0.75f, 1e-4f) << "wrapped";
  EXPECT_TRUE(looping->isPlaying());
  EXPECT_FLOAT_EQ(once->time(), 1.0f);
  EXPECT_TRUE(once->isStopped()) << "ran to its end";
  // Play on a finished one-shot rewinds it to 0; otherwise it would stand at its end with nothing
  // left to run.
  once->Play();
  EXPECT_TRUE(once->isPlaying()) << "starts over";
  EXPECT_FLOAT_EQ(once->time(), 0.0f);

  looping->Pause();
  const float paused = looping->time();
  Frame(0.25);
  EXPECT_FLOAT_EQ(looping->time(), paused);
  // Unlike Pause, which kept the time, Stop also puts it back to 0.
  looping->Stop();
  EXPECT_TRUE(looping->isStopped());
  EXPECT_FLOAT_EQ(looping->time(), 0.0f);
}

TEST_F(ParticleSystemTest, WithChildrenReachesTheDescendantsSystemsOnly) {
  auto parent = Make("Parent", 5, true);
  auto child = Make("Child", 5, true);
  auto grandchild = Make("Grandchild", 5, true);
  child->transform()->SetParent(parent->transform());
  grandchild->transform()->SetParent(child->transform());
  auto sibling = Make("Sibling", 5, true);

  // The second argument is false, so the call stays with child and the grandchild is not touched.
  child->Simulate(1.0f, false, true, false);
  EXPECT_EQ(grandchild->simulateCount(), 0);
  // This call restarts the whole tree, so child ends at 2.0 and not at 3.0, its earlier second
  // included.
  parent->Simulate(2.0f, true, true, false);
  for (const auto& s : {parent, child, grandchild}) EXPECT_FLOAT_EQ(s->time(), 2.0f) << s->name();
  EXPECT_EQ(sibling->simulateCount(), 0);
  // The simulation left all three paused, so child still being paused shows that Play(false)
  // reached the parent only. Play without an argument goes down to the grandchild.
  parent->Play(false);
  EXPECT_TRUE(parent->isPlaying());
  EXPECT_TRUE(child->isPaused());
  parent->Play();
  EXPECT_TRUE(grandchild->isPlaying());
}

TEST_F(ParticleSystemTest, APrefabCarriesTheMainSettingsAndABadModeIsRefused) {
  auto asset = SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Smoke", "components": [
      {"type": "ParticleSystem", "fields": {"duration": 3, "loop": false, "cullingMode": 3}},
      {"type": "ParticleSystemRenderer", "fields": {"sortingOrder": 2}}]}})",
                                      "smoke.prefab");
  ASSERT_NE(asset, nullptr);
  // One capture serves both prefabs. The good one must leave it without errors, so that an error
  // counted later belongs to the bad one.
  kestrel::testing::LogCapture log;
  auto roots = asset->Instantiate();
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  auto system = roots[0]->GetComponent<ParticleSystem>();
  EXPECT_FLOAT_EQ(system->main().duration(), 3.0f);
  EXPECT_FALSE(system->main().loop());
  EXPECT_EQ(system->main().cullingMode(), ParticleSystemCullingMode::kAlwaysSimulate);
  EXPECT_EQ(roots[0]->GetComponent<ParticleSystemRenderer>()->sortingOrder, 2);

  auto bad = SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Bad", "components": [
      {"type": "ParticleSystem", "fields": {"cullingMode": 7}}]}})",
                                    "bad.prefab");
  ASSERT_NE(bad, nullptr);
  auto badRoots = bad->Instantiate();
  EXPECT_GE(log.Errors(), 1u) << "a culling mode outside 0 to 3 is reported";
  // The test leaves open whether the bad prefab still yields an object. If it does, the refused
  // value must not have been stored, and the mode stays automatic.
  if (!badRoots.empty()) {
    EXPECT_EQ(badRoots[0]->GetComponent<ParticleSystem>()->main().cullingMode(), ParticleSystemCullingMode::kAutomatic);
  }
}

}  // namespace
}  // namespace kestrel::engine::testing
