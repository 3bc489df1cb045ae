// Scene effects: made and removed by session commands, undone and redone over
// a rewind, their particles re-simulated on clock jumps and culled by sphere.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/effects/SceneEffect.h"
#include "battle/manager/SceneEffects.h"
#include "config/ConfigTables.h"
#include "config/tables/item_use_tables.gen.h"
#include "engine/Camera.h"
#include "engine/CullingGroup.h"
#include "engine/Player.h"
#include "engine/Time.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "render/quality/QualityManager.h"
#include "settings/GameLayers.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using engine::GameObject;
using engine::ParticleSystem;
using engine::Ref;
using engine::Renderer;
using engine::Vector3;

// Runs scene effects against a session clock that each test sets by hand, so creation, removal and
// re-simulation happen at chosen times. The first fixture feeds SceneEffects from a small
// in-memory table and prefab source, then follows one owner through spawn, scheduled removal and
// rewind. The second skips the commands and builds ClockedParticleEffect components directly, to
// watch how the battle manager and the visibility manager treat them. Table, asset source and
// quality option are shared by the whole process, so the first fixture installs them on
// construction and takes them back on destruction.
constexpr int kSmoke = 7;
constexpr int kBare = 8;
const ecs::PackedId kOwner(0x0400000000000011ull);

class SceneEffectTest : public testing::BattleFixture {
 protected:
  SceneEffectTest() : source(std::make_shared<kestrel::testing::AssetTableSource>()) {
    engine::Time::SetFixedDeltaTime(0.02f);
    session::AssetProvider::GetInstance().SetSource(source);
    // Stored under the prefix that is put before a row's path: the row's "fx/smoke" is looked up
    // as "effects/fx/smoke", the full name that other tests hand to Create.
    source->assets[std::string(SceneEffects::kPrefabPrefix) + "fx/smoke"] = MakePrefab("Smoke", true);
    source->assets[std::string(SceneEffects::kPrefabPrefix) + "fx/bare"] = MakePrefab("Bare", false);
    auto table = std::make_shared<config::EffectTable>();
    std::vector<config::EffectRow> rows(2);
    rows[0].SetId(kSmoke);
    rows[0].SetPrefabPathDefault("fx/smoke");
    rows[0].SetPrefabPathLevel2("fx/smoke");
    rows[0].SetPrefabPathLevel3("fx/smoke");
    rows[0].SetLifetime(5);
    rows[1].SetId(kBare);
    rows[1].SetPrefabPathLevel3("fx/bare");
    rows[1].SetLifetime(5);
    table->SetRows(std::move(rows));
    config::ConfigTables::SetEffectTable(table);
    // Goes with the level 3 paths above. The test that installs its own table fills in only that
    // path and relies on this option.
    render::QualityManager::GetInstance().SetQualityOption(3);
  }
  ~SceneEffectTest() override {
    config::ConfigTables::SetEffectTable(nullptr);
    render::PrefabRegistry::Clear();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    render::QualityManager::GetInstance().ResetForTests();
  }

  /// An inactive prefab: the effect on the root, a particle system and its renderer on a child.
  Ref<engine::Object> MakePrefab(const char* name, bool withEffect) {
    Ref<GameObject> root = GameObject::Create(name);
    // Inactive before any component is added, so nothing awakes or registers on the prefab itself,
    // only on instances made from it.
    root->SetActive(false);
    Ref<GameObject> child = GameObject::Create("Particles");
    child->transform()->SetParent(root->transform());
    Ref<ParticleSystem> system = child->AddComponent<ParticleSystem>();
    system->main().SetDuration(10);
    Ref<Renderer> renderer = child->AddComponent<engine::ParticleSystemRenderer>();
    if (withEffect) {
      Ref<ClockedParticleEffect> effect = root->AddComponent<ClockedParticleEffect>();
      effect->particleCullingMode = engine::ParticleSystemCullingMode::kAlwaysSimulate;
      // These point at the prefab's own child. An instance has to end up with its own copies
      // instead, which the first test checks through the culling mode.
      effect->particleSystems = {system};
      effect->renderers = {renderer};
    }
    return Ref<engine::Object>(root.get());
  }

  // Looked up anew on each call, because undoing a removal builds a new effect and a pointer kept
  // from before would be stale.
  SceneEffect* Live() { return SceneEffects::Get(kOwner); }

  std::shared_ptr<kestrel::testing::AssetTableSource> source;
};

// With a start of 40 and a lifetime of 5 the removal is due at 45: the effect is still there at
// 44.9 and gone at 45.
TEST_F(SceneEffectTest, ASpawnedEffectIsRemovedAtItsEndAndARewindUndoesAndRedoesBoth) {
  LiveAt(40);
  SceneEffects::Spawn(kOwner, kSmoke, {1, 2, 3}, engine::Quaternion::identity(), 40);
  ASSERT_NE(Live(), nullptr);
  ClockedParticleEffect* component = Live()->GetComponent();
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->transform()->position(), (Vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(component->GetStartTime(), 40.0f);
  EXPECT_EQ(BattleManager::GetInstance()->ClockedEffectCount(), 1u);
  EXPECT_EQ(component->particleSystems[0]->main().cullingMode(), engine::ParticleSystemCullingMode::kAlwaysSimulate)
      << "set on the instance's own system at awake";
  EXPECT_TRUE(Live()->HasTint());

  LiveAt(44.9f);
  SessionScheduler::Update();
  EXPECT_NE(Live(), nullptr);
  LiveAt(45);
  SessionScheduler::Update();
  EXPECT_EQ(Live(), nullptr) << "the remove command ran at start + lifetime";
  EXPECT_EQ(BattleManager::GetInstance()->ClockedEffectCount(), 0u);
  EXPECT_EQ(SessionScheduler::GetInstance().Count(), 0);

  // 39 lies before both commands, so both are undone, the later one first. Playing on to 42 passes
  // only the creation at 40; playing to 46 passes the removal at 45 too.
  Rewind(39);
  EXPECT_EQ(Live(), nullptr) << "the removal undone, then the creation";
  PlayTo(42);
  ASSERT_NE(Live(), nullptr) << "created again";
  EXPECT_EQ(Live()->GetPosition(), (Vector3{1, 2, 3}));
  PlayTo(46);
  EXPECT_EQ(Live(), nullptr) << "removed again";

  // 43 falls between creation and removal, so only the removal is undone. The start time has to
  // come back as 40, not as the time of the rewind, or the particles would have the wrong age.
  Rewind(43);
  ASSERT_NE(Live(), nullptr) << "the removal undone recreates it from what it kept";
  EXPECT_FLOAT_EQ(Live()->GetStartTime(), 40.0f);
  ASSERT_NE(Live()->GetComponent(), nullptr);
}

TEST_F(SceneEffectTest, ARowWithoutALifetimeStaysUntilItIsRemoved) {
  auto table = std::make_shared<config::EffectTable>();
  std::vector<config::EffectRow> rows(1);
  rows[0].SetId(kSmoke);
  rows[0].SetPrefabPathLevel3("fx/smoke");
  // A negative lifetime means no end. Added to the start like any other it would give 39, already
  // past at 40, and the effect would vanish on the next update.
  rows[0].SetLifetime(-1);
  table->SetRows(std::move(rows));
  config::ConfigTables::SetEffectTable(table);
  LiveAt(40);
  SceneEffects::Spawn(kOwner, kSmoke, {}, engine::Quaternion::identity(), 40);
  EXPECT_EQ(SessionScheduler::GetInstance().Count(), 0) << "no end scheduled, least of all one already past";
  LiveAt(400);
  SessionScheduler::Update();
  EXPECT_NE(Live(), nullptr);
  SceneEffects::Remove(kOwner);
  EXPECT_EQ(Live(), nullptr);
}

TEST_F(SceneEffectTest, RefusalsAndMissingPartsLeaveNothingBehind) {
  LiveAt(10);
  kestrel::testing::LogCapture log;
  // No row has id 99, so the spawn is refused with one logged error before anything is created or
  // scheduled.
  SceneEffects::Spawn(kOwner, 99, {}, engine::Quaternion::identity(), 10);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(Live(), nullptr);
  EXPECT_EQ(SessionScheduler::GetInstance().Count(), 0) << "nothing scheduled";

  SceneEffects::Remove(kOwner);  // no effect: nothing

  SceneEffect* first = SceneEffects::Create(kOwner, "effects/fx/smoke", 10, {}, engine::Quaternion::identity());
  ASSERT_NE(first, nullptr);
  // Held by reference so that the object can still be examined after Remove has ended the effect
  // that used it.
  Ref<GameObject> firstObject = first->GetComponent()->gameObject();
  EXPECT_EQ(SceneEffects::Create(kOwner, "effects/fx/smoke", 11, {5, 5, 5}, engine::Quaternion::identity()), nullptr);
  // The count runs over the whole test: one error from the unknown id and one from this second
  // Create.
  EXPECT_EQ(log.Errors(), 2u) << "the duplicate owner";
  EXPECT_EQ(Live(), first) << "the first kept";
  EXPECT_EQ(BattleManager::GetInstance()->ClockedEffectCount(), 1u) << "the refused instance is not left running";
  SceneEffects::Remove(kOwner);
  EXPECT_FALSE(firstObject->activeInHierarchy()) << "parked in the object pool";

  // A prefab that cannot be loaded, and one without the effect: registered without a component.
  for (const char* name : {"effects/fx/missing", "effects/fx/bare"}) {
    SceneEffect* bare = SceneEffects::Create(kOwner, name, 12, {}, engine::Quaternion::identity());
    ASSERT_NE(bare, nullptr) << name;
    EXPECT_EQ(bare->GetComponent(), nullptr);
    EXPECT_EQ(Live(), bare);
    // An effect without a component still occupies its owner. Without this the next pass of the
    // loop would be refused as a duplicate.
    SceneEffects::Remove(kOwner);
    EXPECT_EQ(Live(), nullptr);
  }
}

TEST_F(SceneEffectTest, LowQualityMovesTheInstanceToTheEffectLayer) {
  render::QualityManager::GetInstance().SetQualityOption(1);
  // A prefab of its own, created by path, so that no table row takes part. The layer is checked on
  // the root and on the particle child, as both have to move.
  source->assets["effects/fx/low"] = MakePrefab("Low", true);
  SceneEffect* effect = SceneEffects::Create(kOwner, "effects/fx/low", 1, {}, engine::Quaternion::identity());
  ASSERT_NE(effect->GetComponent(), nullptr);
  const int layer = settings::GameLayers::Get(SceneEffects::kLowQualityLayerEntry);
  EXPECT_EQ(effect->GetComponent()->gameObject()->layer(), layer);
  EXPECT_EQ(effect->GetComponent()->particleSystems[0]->gameObject()->layer(), layer);
  SceneEffects::Remove(kOwner);
}

class ClockedEffectTest : public testing::BattleFixture {
 protected:
  ClockedEffectTest() { engine::Time::SetFixedDeltaTime(0.02f); }
  Ref<ClockedParticleEffect> Make(float radius, Vector3 position) {
    Ref<GameObject> object = GameObject::Create("Fx");
    // Kept inactive until the radius, the position and the lists are set, because activation is
    // when the effect registers for culling and reads them.
    object->SetActive(false);
    object->transform()->SetPosition(position);
    Ref<ClockedParticleEffect> effect = object->AddComponent<ClockedParticleEffect>();
    effect->radius = radius;
    auto system = object->AddComponent<ParticleSystem>();
    system->main().SetDuration(20);
    effect->particleSystems = {system};
    effect->renderers = {object->AddComponent<engine::MeshRenderer>()};
    object->SetActive(true);
    return effect;
  }
};

TEST_F(ClockedEffectTest, TheManagerResimulatesOnlyOnJumpsOfMoreThanASecond) {
  Ref<ClockedParticleEffect> effect = Make(-1, {});
  effect->SetStartTime(0.5f);
  // The same start given twice must not enter the effect in the manager's set a second time.
  effect->SetStartTime(0.5f);
  EXPECT_EQ(BattleManager::GetInstance()->ClockedEffectCount(), 1u);
  ParticleSystem& system = *effect->particleSystems[0];
  struct Step {
    float now;
    int simulations;
  };
  // From lastSeen 0: 1.0 is not a jump; 2.01 is; 2.5 is a frame; 1.5 back by exactly 1 is not; 0.49 is.
  for (const Step& s : {Step{1.0f, 0}, Step{2.01f, 1}, Step{2.5f, 1}, Step{1.5f, 1}, Step{0.49f, 2}}) {
    Session().GetClock().SetTime(s.now);
    BattleManager::GetInstance()->SyncClockedEffects();
    EXPECT_EQ(system.simulateCount(), s.simulations) << "at " << s.now;
    EXPECT_FLOAT_EQ(effect->lastSeen, s.now);
  }
  EXPECT_TRUE(system.isPlaying()) << "played after the re-simulation";
  // From 0.49 this is another jump, of 2.51. The system is brought to its age, 3.0 less the start
  // of 0.5, and not to the session time.
  Session().GetClock().SetTime(3.0f);
  BattleManager::GetInstance()->SyncClockedEffects();
  EXPECT_NEAR(system.time(), 2.5f, 1e-4f) << "the age at the new session time";
  // A negative start takes the effect out of the set. The start of 4 then puts it back, so that
  // disabling has something to remove.
  effect->SetStartTime(-1);
  EXPECT_EQ(BattleManager::GetInstance()->ClockedEffectCount(), 0u);
  effect->SetStartTime(4);
  effect->gameObject()->SetActive(false);
  EXPECT_EQ(BattleManager::GetInstance()->ClockedEffectCount(), 0u) << "disabling leaves the set";
}

TEST_F(ClockedEffectTest, ARadiusAboveZeroCullsTheRenderersByTheCamerasView) {
  auto* culling = render::VisibilityManager::GetInstance();
  ASSERT_NE(culling, nullptr);
  auto camera = GameObject::Create("Eye")->AddComponent<engine::Camera>();
  camera->SetAspect(1);
  // Set before the effects are made. The camera stays at the origin looking along positive z,
  // which puts z 10 in view and z -10 behind it.
  culling->SetTargetCamera(camera);

  Ref<ClockedParticleEffect> never = Make(-1, {0, 0, -50});
  Ref<ClockedParticleEffect> ahead = Make(2, {0, 0, 10});
  Ref<ClockedParticleEffect> behind = Make(2, {0, 0, -10});
  EXPECT_EQ(never->GetCullIndex(), -1);
  EXPECT_EQ(culling->Count(), 2);
  EXPECT_TRUE(never->renderers[0]->enabled()) << "never culled";
  EXPECT_FALSE(ahead->renderers[0]->enabled()) << "not yet evaluated reads as not visible";

  ahead->transform()->SetLocalScale({1, 1, 1});
  // The radius is multiplied by the length of the scale vector: for (1, 1, 1) that is the square
  // root of 3, so 2 becomes about 3.46.
  EXPECT_NEAR(ahead->GetBoundingSphere().radius, 2 * 1.7320508f, 1e-4f);
  EXPECT_EQ(ahead->GetBoundingSphere().position, (Vector3{0, 0, 10}));

  engine::CullingGroup::EvaluateAll();
  EXPECT_TRUE(ahead->renderers[0]->enabled());
  EXPECT_FALSE(behind->renderers[0]->enabled());
  EXPECT_TRUE(never->renderers[0]->enabled());

  // Leaving frees index 0, and the last sphere is moved there. An effect's index can therefore
  // change while it stays registered, and must be read again rather than remembered.
  ahead->gameObject()->SetActive(false);
  EXPECT_EQ(ahead->GetCullIndex(), -1);
  EXPECT_EQ(culling->Count(), 1);
  EXPECT_EQ(behind->GetCullIndex(), 0) << "moved into the gap";
}

}  // namespace
}  // namespace kestrel::battle
