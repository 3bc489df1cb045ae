// Effects spawned through the spawner and the factory, ticked by the effect
// manager on a manual frame clock, pooled by prefab name.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/commands/CommandCenter.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/effects/Effects.h"
#include "config/SampleTables.h"
#include "engine/GameObject.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using engine::GameObject;
using engine::Object;
using engine::Ref;

/// Answers "effects/<name>" with a prefab made on first request; counts the effect prefabs' loads.
class PrefabSource final : public session::IAssetSource {
 public:
  // A prefab may already be gone by now, in which case its reference tests false and is skipped.
  ~PrefabSource() override {
    for (auto& [name, go] : prefabs)
      if (go) Object::DestroyImmediate(go.get());
  }
  Ref<Object> Load(const std::string& name, const std::type_info&) override {
    if (name.rfind(EffectFactory::kPrefabPrefix, 0) != 0) return nullptr;  // the battle manager's own prefabs
    ++loads;
    // The load is counted before this check, so a failed request for a prefab also raises loads.
    if (name.find("missing") != std::string::npos) return nullptr;
    Ref<GameObject>& go = prefabs[name];
    // Cuts off the 8 characters of "effects/", so "effects/spark" makes a prefab named "spark".
    if (!go) go = GameObject::Create(name.substr(8));
    return go;
  }
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  Ref<Object> LoadResource(const std::string&, const std::type_info&) override { return nullptr; }
  void Record(const std::string&, const std::type_info&, Ref<Object>) override {}
  std::map<std::string, Ref<GameObject>> prefabs;
  int loads = 0;
};

/// Another effect type, to show the pool hands out only its own type.
class OtherEffect final : public EffectObject {};

// Gives the tests one effect manager and a fake prefab source. The pool, the source and the
// Enabled flag outlive a test, so the destructor resets them.
class EffectsTest : public testing::BattleFixture {
 protected:
  EffectsTest() {
    session::AssetProvider::GetInstance().SetSource(source);
    // The battle manager brings an effect manager of its own; this test's
    // lives on a scene object it can destroy.
    if (EffectManager* own = EffectManager::GetInstance()) Object::DestroyImmediate(own);
    scene = GameObject::Create("battle");
    manager = scene->AddComponent<EffectManager>();
  }
  ~EffectsTest() override {
    // Running effects go back to the pool first, so that clearing the pool next destroys them too.
    // The manager can be missing here, as one test destroys its scene.
    if (EffectManager* m = EffectManager::GetInstance()) m->ClearAll();
    EffectPool::Clear();
    if (scene) Object::DestroyImmediate(scene.get());
    session::AssetProvider::GetInstance().SetSource(nullptr);
    EffectSpawner::Enabled = true;
  }
  void Frame(double seconds = 0.1) { driver.Frame(seconds); }
  // Returns null when the spawn fails, since e starts empty. A negative duration asks for an
  // endless effect.
  std::shared_ptr<EffectObject> Spawn(const std::string& path, float duration) {
    std::shared_ptr<EffectObject> e;
    EffectSpawner::SpawnEffect(path, &e, std::nullopt, true, {1, 2, 3}, engine::Quaternion::identity(), duration);
    return e;
  }

  std::shared_ptr<PrefabSource> source = std::make_shared<PrefabSource>();
  Ref<GameObject> scene;
  Ref<EffectManager> manager;
};

TEST_F(EffectsTest, ShowsOnItsFirstTickCountsFromTheSecondAndReturnsToThePool) {
  auto e = Spawn("spark", 0.25f);
  ASSERT_TRUE(e);
  Ref<GameObject> go = e->GetGameObject();
  EXPECT_FALSE(go->activeSelf()) << "set up hidden";
  EXPECT_EQ(go->transform()->position(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(manager->Count(), 1);
  // This tick shows the effect with 0 elapsed. The next two bring it to 0.1 and 0.2, and the
  // fourth passes the duration of 0.25.
  Frame();
  EXPECT_TRUE(go->activeSelf());
  EXPECT_TRUE(e->IsStarted());
  EXPECT_FLOAT_EQ(e->GetElapsed(), 0) << "the starting frame does not count";
  Frame();
  Frame();
  EXPECT_EQ(manager->Count(), 1);
  Frame();  // 0.3 > 0.25
  EXPECT_EQ(manager->Count(), 0);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(EffectPool::IdleCount("spark"), 1);

  auto again = Spawn("spark", 1);
  EXPECT_EQ(again, e) << "the idle effect is reused";
  // Reusing the idle effect skips the prefab too, so the count stays at the first spawn's load.
  EXPECT_EQ(source->loads, 1);
}

TEST_F(EffectsTest, ANegativeDurationRunsUntilStopped) {
  auto e = Spawn("smoke", -1);
  EXPECT_EQ(e->GetDuration(), std::numeric_limits<float>::infinity());
  // 12.5 seconds in total, with no end reached because the duration is infinite.
  for (int i = 0; i < 50; ++i) Frame(0.25);
  EXPECT_TRUE(e->IsActive());
  // Takes effect at once: the effect has left the manager and is in the pool before another frame
  // runs.
  e->Stop();
  EXPECT_FALSE(e->IsActive());
  EXPECT_EQ(manager->Count(), 0);
  EXPECT_EQ(EffectPool::IdleCount("smoke"), 1);
}

TEST_F(EffectsTest, TwoRequestsInAFrameMakeTwoAndBothArePooledAfter) {
  // The first effect is still running and not idle, so the pool has nothing to hand out and a
  // second one is made.
  auto a = Spawn("spark", 0.1f);
  auto b = Spawn("spark", 0.1f);
  EXPECT_NE(a, b);
  EXPECT_NE(a->GetGameObject(), b->GetGameObject());
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(EffectPool::IdleCount("spark"), 2);

  // A pooled effect of another type is not reused, and stays idle.
  EffectParams request = EffectParams::Create("spark", {}, engine::Quaternion::identity(), 1);
  auto other = EffectFactory::GetInstance().Spawn<OtherEffect>(request);
  ASSERT_TRUE(other);
  EXPECT_NE(std::static_pointer_cast<EffectObject>(other), a);
  EXPECT_NE(std::static_pointer_cast<EffectObject>(other), b);
  EXPECT_EQ(EffectPool::IdleCount("spark"), 2);

  // Kept to see the object die: the reference turns false once the pool destroys it.
  Ref<GameObject> idle = a->GetGameObject();
  manager->ClearAll();
  // Clearing the manager ends the running OtherEffect and pools it under the same name, next to
  // the two idle ones.
  EXPECT_EQ(EffectPool::IdleCount("spark"), 3);
  EffectPool::Clear();
  EXPECT_FALSE(idle) << "clearing the pool destroys the idle effects";
}

TEST_F(EffectsTest, NothingIsSpawnedWhenDisabledWithoutAManagerOrWithoutAPrefab) {
  // Starts out non-null, so the check below proves that a refused spawn resets the caller's
  // pointer.
  std::shared_ptr<EffectObject> e = std::make_shared<EffectObject>();
  EffectSpawner::Enabled = false;
  EXPECT_FALSE(EffectSpawner::SpawnEffect("spark", &e, std::nullopt, true, {}, {}, 1));
  EXPECT_EQ(e, nullptr);
  EffectSpawner::Enabled = true;
  EXPECT_FALSE(EffectSpawner::SpawnEffect("", &e, std::nullopt, true, {}, {}, 1));

  kestrel::testing::LogCapture log;
  EXPECT_FALSE(Spawn("missing", 1));
  EXPECT_EQ(log.Errors(), 1u);

  auto running = Spawn("spark", -1);
  // The manager is a component of this object and goes with it, while running survives through the
  // shared pointer held here.
  Object::DestroyImmediate(scene.get());  // the battle scene goes: no manager
  ASSERT_EQ(EffectManager::GetInstance(), nullptr);
  EXPECT_FALSE(Spawn("spark", 1));
  running->Stop();  // a late stop is logged, not raised
  // One error came from the missing prefab; the count reaches 3 over the spawn without a manager
  // and the late stop.
  EXPECT_EQ(log.Errors(), 3u);
  EXPECT_FALSE(running->IsActive());
}

TEST_F(EffectsTest, ConfiguredEffectsTakeTheQualityPathAndTheRowLifetime) {
  config::testing::ScopedSampleTables tables;
  // Row 41: no high-quality prefab, default "fx/smoke", endless (-1).
  std::shared_ptr<EffectObject> e;
  // With false as the last argument, row 42 plays for its own lifetime of 0.5; with true, as
  // below, it runs endlessly.
  EXPECT_TRUE(EffectSpawner::TryPlayConfiguredEffect(42, {}, engine::Quaternion::identity(), &e, false));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetKey(), "fx/spark_high");
  EXPECT_FLOAT_EQ(e->GetDuration(), 0.5f);
  EXPECT_TRUE(EffectSpawner::TryPlayConfiguredEffect(42, {}, engine::Quaternion::identity(), &e, true));
  EXPECT_EQ(e->GetDuration(), std::numeric_limits<float>::infinity());
  EXPECT_TRUE(EffectSpawner::PlayConfiguredEffect(40, {}, engine::Quaternion::identity(), 5));
  EXPECT_FALSE(EffectSpawner::PlayConfiguredEffect(4040, {}, engine::Quaternion::identity()));
  EXPECT_FALSE(EffectSpawner::TryPlayConfiguredEffect(4040, {}, engine::Quaternion::identity(), &e, false));
  // The failed call also clears e, which still held the effect of the second successful one.
  EXPECT_EQ(e, nullptr);
}

TEST_F(EffectsTest, TheFacadesEffectPlaysWhenExecutedAndAgainInAReplay) {
  config::testing::ScopedSampleTables tables;
  LiveAt(5);
  CommandCenter::PlayEffect(42, {1, 0, 0}, engine::Quaternion::identity());
  EXPECT_EQ(manager->Count(), 1);
  Rewind(4);
  EXPECT_EQ(manager->Count(), 1) << "rewinding takes nothing back";
  // Passes the command's time, 5, once more, so it executes again. The effect of the live run was
  // not taken back, which makes two.
  PlayTo(6);
  EXPECT_EQ(manager->Count(), 2);
  Session().Release();
  EXPECT_EQ(manager->Count(), 0) << "the session's release ends every effect";
  // Ended effects normally wait in the pool for reuse, so 0 shows that the release cleared the
  // pool as well as the manager.
  EXPECT_EQ(EffectPool::IdleCount("fx/spark_high"), 0) << "and empties the pool";
}

}  // namespace
}  // namespace kestrel::battle
