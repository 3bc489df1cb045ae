// Impacts, tracers and the hit probes against real colliders, with the scene
// settings' effect lists and effects spawned through the effect manager.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/BattleManager.h"
#include "battle/effects/Effects.h"
#include "battle/ShotRay.h"
#include "battle/manager/BulletHolePool.h"
#include "battle/util/HitProbe.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/physics/Collider.h"
#include "session/AssetProvider.h"
#include "settings/GameLayers.h"
#include "settings/SceneSettings.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using engine::GameObject;
using engine::Object;
using engine::Ref;

/// Effect prefabs made on request (a line renderer on the tracer), counted; the scene settings.
class Source final : public session::IAssetSource {
 public:
  // Each prefab was made by Load as a real game object, so the source destroys them itself when it
  // goes; an empty handle is skipped.
  ~Source() override {
    for (auto& [name, go] : prefabs)
      if (go) Object::DestroyImmediate(go.get());
  }
  // Names without the effect prefix give null and are not counted. Every accepted request raises
  // the count, even when the prefab already exists, while the object is made once per full name
  // and handed out again. The fixed 8 has to match the length of kPrefabPrefix, because the counts
  // and the object names use what follows it.
  Ref<Object> Load(const std::string& name, const std::type_info&) override {
    if (name.rfind(EffectFactory::kPrefabPrefix, 0) != 0) return nullptr;
    ++loads[name.substr(8)];
    Ref<GameObject>& go = prefabs[name];
    if (!go) {
      go = GameObject::Create(name.substr(8));
      if (name.find("Tracer") != std::string::npos) go->AddComponent<engine::LineRenderer>();
    }
    return go;
  }
  // Never claims that an effect is loaded, whatever Load has already made.
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  // Answers the scene settings' own path and nothing else. The handle is made from a raw pointer
  // and the unique_ptr keeps the ownership, so the source has to outlive those who hold the
  // settings.
  Ref<Object> LoadResource(const std::string& name, const std::type_info&) override {
    return name == settings::SceneSettings::ResourcePath() ? Ref<Object>(scene.get()) : nullptr;
  }
  void Record(const std::string&, const std::type_info&, Ref<Object>) override {}
  std::map<std::string, Ref<GameObject>> prefabs;
  std::map<std::string, int> loads;
  std::unique_ptr<settings::SceneSettings> scene = std::make_unique<settings::SceneSettings>();
};

class ImpactsTest : public testing::BattleFixture {
 protected:
  // Fills the lists before the source is handed to the provider, so a reader gets them complete
  // from the first load. The entries run from fx0 with 0.5 to fx27 with 27.5, which lets a test
  // tell the chosen index from the effect's name. The provider gets its source before the effect
  // manager is added and Setup runs.
  ImpactsTest() {
    auto& fx = source->scene->Effects;
    for (int i = 0; i < 28; ++i) fx.ImpactEffects.push_back({"fx" + std::to_string(i), false, 0.5f + i});
    fx.IndexedImpactEffects = {{"indexed0", false, 1}, {"indexed1", true, 1}};
    fx.TracerMinLength = 0.5f;
    fx.TracerDuration = 1.0f;
    fx.TracerFadeIn = 0.1f;
    fx.TracerFadeOut = 0.3f;
    session::AssetProvider::GetInstance().SetSource(source);
    scene = GameObject::Create("battle");
    effects = scene->AddComponent<EffectManager>();
    Manager().Setup();
  }
  // Running effects and the pool are emptied first, while the prefabs still exist. The fixture's
  // own hold on the source ends after this body, with the members. The effect manager is looked up
  // again and checked, as it may be gone by now.
  ~ImpactsTest() override {
    if (EffectManager* m = EffectManager::GetInstance()) m->ClearAll();
    EffectPool::Clear();
    Object::DestroyImmediate(scene.get());
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  BattleManager& Manager() { return *BattleManager::GetInstance(); }
  /// A unit box at `z` on the axis, tagged, on a layer, with an optional surface.
  Ref<engine::BoxCollider> Box(const std::string& name, float z, int layer = 0, const std::string& tag = "") {
    // The box is centred on z, so its face toward the origin lies half a unit nearer: a box at 5
    // is hit at 4.5. The expected impact positions in these tests follow from this.
    auto go = GameObject::Create(name);
    go->transform()->SetPosition({0, 0, z});
    go->SetLayer(layer);
    if (!tag.empty()) go->SetTag(tag);
    return go->AddComponent<engine::BoxCollider>();
  }
  // A name that was never requested reads as 0, and the lookup adds that entry to the map.
  int Loads(const std::string& name) { return source->loads[name]; }

  std::shared_ptr<Source> source = std::make_shared<Source>();
  Ref<GameObject> scene;
  Ref<EffectManager> effects;
};

// With surface value 12 a bullet takes entry 11 of the scene's list and a projectile takes entry
// 12, so an expectation for one does not carry over to the other. The two also read their switch
// states from different tables.
TEST_F(ImpactsTest, TheSurfaceKindChoosesEffectHoleAndSwitchesByVariant) {
  auto wall = Box("wall", 5);
  ImpactSurface* surface = wall->gameObject()->AddComponent<ImpactSurface>().get();
  surface->surface = {12, true, false};
  Manager().PlaySurfaceImpact(wall->gameObject().get(), wall, 0, true, {0, 0, 4.5f}, {0, 0, -1});
  // Checked before the next impact is played, since GetLastImpact describes that one from then on.
  const auto& bullet = Manager().GetLastImpact();
  EXPECT_EQ(bullet.path, "fx11");
  EXPECT_TRUE(bullet.hole);
  // Two hole kinds are allowed for this surface and the test does not pin which one comes; the box
  // without a surface has its own pair, 2 and 3.
  EXPECT_TRUE(bullet.holeKind == 6 || bullet.holeKind == 7) << bullet.holeKind;
  EXPECT_EQ(bullet.stateB, BattleManager::kImpactStates[11]);
  EXPECT_EQ(Manager().GetImpactAnchor()->transform()->position(), engine::Vector3(0, 0, 4.5f));

  Manager().PlayProjectileImpact(wall->gameObject().get(), wall, {0, 0, 4.5f}, {0, 0, -1});
  EXPECT_EQ(Manager().GetLastImpact().path, "fx12");
  EXPECT_FALSE(Manager().GetLastImpact().hole);
  EXPECT_EQ(Manager().GetLastImpact().stateA, BattleManager::kProjectileStates[4]);

  // Without a surface: the defaults and a hole when asked; a failing query: defaults and no hole.
  auto bare = Box("bare", 8);
  // The zero position is enough here, because this part checks the chosen effect and hole and not
  // the place.
  Manager().PlayBulletImpact(bare, true, {}, {0, 0, -1});
  const auto& plain = Manager().GetLastImpact();
  EXPECT_EQ(plain.path, BattleManager::kDefaultImpactEffect);
  EXPECT_FLOAT_EQ(plain.duration, 1.0f);
  EXPECT_TRUE(plain.hole);
  EXPECT_TRUE(plain.holeKind == 2 || plain.holeKind == 3);
  EXPECT_EQ(plain.stateB, BattleManager::kImpactStates[11]);
  // Makes the surface query fail although the component is still there. The hole is asked for
  // again, so its absence comes from the failed query and not from the argument.
  surface->known = false;
  Manager().PlayBulletImpact(wall, true, {}, {0, 0, -1});
  EXPECT_EQ(Manager().GetLastImpact().path, BattleManager::kDefaultImpactEffect);
  EXPECT_FALSE(Manager().GetLastImpact().hole);
  EXPECT_THROW(Manager().PlayBulletImpact(nullptr, true, {}, {}), std::invalid_argument);

  // An entry beyond the scene's list: the default, logged.
  source->scene->Effects.ImpactEffects.resize(10);
  // The query must succeed again; otherwise the default effect would come from the failed query
  // and not from the entry that the shortened list, fx0 to fx9, no longer has.
  surface->known = true;
  kestrel::testing::LogCapture log;
  Manager().PlayImpact(wall->gameObject().get(), wall, {}, {0, 0, -1});
  EXPECT_EQ(Manager().GetLastImpact().path, BattleManager::kDefaultImpactEffect);
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
}

TEST_F(ImpactsTest, IndexedImpactsBeyondTheListAndAnEmptyBodyHitListPlayNothing) {
  // The fixture has indexed entries 0 and 1, so 2 is the first index past the end. The load counts
  // show that no prefab was even requested.
  Manager().PlayIndexedImpact(2, {}, {0, 0, 1});
  EXPECT_EQ(Loads("indexed0") + Loads("indexed1"), 0);
  Manager().PlayIndexedImpact(1, {}, {0, 0, 1});
  EXPECT_EQ(Loads("indexed1"), 1);
  kestrel::testing::LogCapture log;
  // The fixture never fills the body hit list, so the call returns false and logs one error
  // instead of picking an entry.
  EXPECT_FALSE(Manager().PlayBodyHitListEffect({}, {0, 0, 1}));
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(ImpactsTest, TracersKeepTheirEndsClearAndFadeInHoldAndOut) {
  // The clearance of 0.5 is kept at both ends, so the shortest tracer is 1.0 long. A length of
  // 0.99 is refused, while 1.0 puts points 1 and 2 both at 0.5.
  EXPECT_FALSE(Manager().DrawTracer(effects.get(), {}, {0, 0, 0.99f})) << "shorter than twice the clearance";
  ASSERT_TRUE(Manager().DrawTracer(effects.get(), {}, {0, 0, 1.0f}));
  engine::LineRenderer* drawn = Manager().GetLastTracer().get();
  ASSERT_TRUE(drawn);
  ASSERT_EQ(drawn->positionCount(), 4);
  EXPECT_EQ(drawn->GetPosition(1), drawn->GetPosition(2)) << "exactly twice: the middle points meet";
  EXPECT_EQ(drawn->GetPosition(3), engine::Vector3(0, 0, 1.0f));

  // Fade over 1.0 s with 0.1 in and 0.3 out, read every 0.02 s frame.
  std::vector<float> fade;
  engine::MaterialPropertyBlock block;
  // The block is read before the frame advances, so fade[i] is the value after i frames, at i *
  // 0.02 s: fade[10] belongs to 0.2 s and fade[40] to 0.8 s.
  for (int i = 0; i < 52; ++i) {
    drawn->GetPropertyBlock(block);
    fade.push_back(block.GetFloat(BattleManager::FadePropertyId()));
    driver.Frame(0.02);
  }
  EXPECT_NEAR(fade[0], 0.0f, 1e-5f) << "0 in the first frame";
  // Compares fade[1] to fade[4], from 0.02 s to 0.08 s, all inside the 0.1 s fade-in.
  for (int i = 1; i < 4; ++i) EXPECT_GT(fade[i + 1], fade[i]) << "rising at " << i;
  // The last frame inside the fade-in can give 0.08 / 0.1 = 0.8, and that value may then be held,
  // so the lower bound sits just under it.
  EXPECT_GE(fade[10], 0.79f);
  EXPECT_LE(fade[10], 1.0f);
  EXPECT_EQ(fade[10], fade[30]) << "held between the fades, not forced to 1";
  // The fade-out starts at 1.0 - 0.3 = 0.7 s, which is frame 35, and ends at frame 50; the
  // compared values 38 to 48 keep clear of both ends.
  for (int i = 38; i < 48; ++i) EXPECT_LT(fade[i + 1], fade[i]) << "falling at " << i;
  // At 0.8 s there are 0.2 s left of a 0.3 s fade-out, about 0.667. The tolerance is roughly one
  // frame's step, 0.02 / 0.3.
  EXPECT_NEAR(fade[40], 0.2f / 0.3f, 0.07f) << "remaining / fade-out";
}

class HitProbeTest : public ImpactsTest {
 protected:
  /// A target on the hit-target layer with a view.
  Ref<engine::BoxCollider> Target(float z, const char* tag, bool accepts = true) {
    // The name carries the tag, so a report tells which target was hit.
    auto box = Box(std::string("target ") + tag, z, settings::GameLayers::Get(0), tag);
    box->gameObject()->AddComponent<HitTargetView>()->accepts = accepts;
    return box;
  }
  // One target callback, copied into plain values. worldSeen is true when the shot met a wall
  // before this target.
  struct Report {
    std::string name;
    int kind;
    bool worldSeen;
  };
  // Shoots along +z and returns the target reports in the order they came. Walls do not appear in
  // the list; they show through worldSeen and the impact anchor. Each call also checks that the
  // end callback ran exactly once, whether or not a target was hit.
  std::vector<Report> Shoot(engine::Vector3 origin, float range = 100) {
    std::vector<Report> seen;
    int done = 0;
    HitProbe::ProbeShot(
        [&](HitTargetView*, const Ref<engine::Collider>& c, const engine::RaycastHit&, int kind, bool world) {
          seen.push_back({c->gameObject()->name(), kind, world});
        },
        [&] { ++done; }, false, origin, {0, 0, 1}, range);
    EXPECT_EQ(done, 1);
    return seen;
  }
};

// The first wall's face is at 3 - 0.5 = 2.5. Had the second wall started an impact too, the anchor
// would stand at 3.5.
TEST_F(HitProbeTest, WallsBeforeATargetStartOneImpactAndTheTargetStillReports) {
  Box("wall A", 3);
  Box("wall B", 4);
  Target(8, "HitBody");
  const auto seen = Shoot({});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].name, "target HitBody");
  EXPECT_EQ(seen[0].kind, 3);
  EXPECT_TRUE(seen[0].worldSeen);
  EXPECT_NEAR(Manager().GetImpactAnchor()->transform()->position().z, 2.5f, 1e-3f) << "only the first wall";
}

// The head box spans -0.5 to 0.5, so a muzzle at 0.1 is inside it. The limb at 5 lies straight
// ahead and is still not reported.
TEST_F(HitProbeTest, AMuzzleInsideATargetSkipsTheRayAndStoppingKindsTakeTheShot) {
  Target(0, "HitHead");
  Target(5, "HitLimb");
  auto seen = Shoot({0, 0, 0.1f});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].name, "target HitHead");
  EXPECT_EQ(seen[0].kind, 2);

  // A view that refuses the hit lets the shot through unless the kind stops it.
  Target(10, "HitArmor", false);
  Target(12, "HitShield", false);
  // Starting at 7 leaves the first two targets behind. The armor at 10 refuses the hit, yet it is
  // reported and ends the shot, so the shield at 12 gets no report. The impact lies on the armor's
  // face, at 10 - 0.5 = 9.5.
  seen = Shoot({0, 0, 7});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, 4);
  EXPECT_FALSE(seen[0].worldSeen);
  EXPECT_NEAR(Manager().GetImpactAnchor()->transform()->position().z, 9.5f, 1e-3f) << "a stopping kind's impact";
}

TEST_F(HitProbeTest, TagsGiveKindsAndUntaggedOrViewlessTargetsAreIgnored) {
  const std::vector<std::pair<std::string, std::optional<uint8_t>>> tags = {
      {"HitHead", 2}, {"HitBody", 3}, {"HitLimb", 1}, {"HitArmor", 4}, {"HitShield", 5}, {"Other", std::nullopt}};
  for (const auto& [tag, kind] : tags) {
    auto box = Box("tagged", 50, 0, tag);
    EXPECT_EQ(HitProbe::GetSurfaceKind(box.get()), kind) << tag;
    // Destroyed at once, because a box left at 50 would stand in the path of the shot below, which
    // reaches 100.
    Object::DestroyImmediate(box->gameObject().get());
  }
  Box("untagged target", 3, settings::GameLayers::Get(0));
  Box("viewless", 4, settings::GameLayers::Get(0), "HitBody");
  kestrel::testing::LogCapture log;
  // Neither box gives a report. The one counted error belongs to the tagged box without a view, so
  // the untagged one causes no such message. Shoot still sees its end callback once.
  EXPECT_TRUE(Shoot({}).empty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "without a character view"), 1u) << log.Dump();
  EXPECT_THROW(HitProbe::ProbeShot(nullptr, nullptr, false, {}, {0, 0, 1}, 1), std::invalid_argument);
}

TEST_F(HitProbeTest, ASegmentReportsItsFirstHitAndAZeroSegmentStillEnds) {
  Box("wall", 3);
  Target(6, "HitBody");
  int world = 0, targets = 0, done = 0;
  auto onTarget = [&](HitTargetView*, const Ref<engine::Collider>&, const engine::RaycastHit&, int) {
    ++targets;
    return true;
  };
  auto onWorld = [&](const engine::RaycastHit&) {
    ++world;
    return true;
  };
  // From the origin the wall is the first hit, so the target behind it is not reported. The second
  // segment starts at 4, past the wall, and reaches the target. The last two have no length and
  // hit nothing; one of them passes no end callback, which is allowed, so done ends at 3 for four
  // calls.
  HitProbe::ProbeSegment(onTarget, onWorld, [&] { ++done; }, {}, {0, 0, 10});
  HitProbe::ProbeSegment(onTarget, onWorld, [&] { ++done; }, {0, 0, 4}, {0, 0, 10});
  HitProbe::ProbeSegment(onTarget, onWorld, [&] { ++done; }, {0, 0, 4}, {0, 0, 4});
  HitProbe::ProbeSegment(onTarget, onWorld, nullptr, {0, 0, 4}, {0, 0, 4});
  EXPECT_EQ(world, 1);
  EXPECT_EQ(targets, 1);
  EXPECT_EQ(done, 3);
}

}  // namespace
}  // namespace kestrel::battle

namespace kestrel::battle {
namespace {

// A local shot's ray: the report names the first collider, the probe starts the impact and, when asked, the hole.
TEST_F(HitProbeTest, AShotRayReportsItsFirstColliderAndItsProbePlacesTheHole) {
  Box("wall", 4);
  const BulletHolePool& holes = *Manager().GetBulletHoles();
  // This total and the probe tally are static and go on counting across tests, so the checks use
  // the difference from here.
  const int placed = BulletHolePool::GetPlacedTotal();
  const int probed = HitProbe::GetTally().shots;
  // One cast with the number of reports and of new holes it should give.
  struct Case {
    float range;
    bool decal;
    int reports, holes;
  };
  // The wall's face is at 3.5. A range of 100 reaches it, with and without a hole; a range of 2
  // ends before it but still probes; a range of 0 does not even probe. That makes three probes for
  // four casts.
  for (const Case& c : {Case{100, true, 1, 1}, Case{100, false, 1, 0}, Case{2, true, 0, 0}, Case{0, true, 0, 0}}) {
    // Taken anew for each cast, because a hole placed by an earlier case stays in the active list.
    const size_t before = holes.GetActive().size();
    std::vector<std::string> reported;
    int done = 0;
    ShotRay::Cast({}, {0, 0, 1}, c.range, 1,
                  [&](const engine::RaycastHit& hit, IBattleObject*, int kind, bool flag) {
                    reported.push_back(hit.collider->gameObject()->name());
                    EXPECT_EQ(kind, 0);
                    EXPECT_FALSE(flag);
                  },
                  [&] { ++done; }, c.decal);
    // The end callback comes once for each cast, also for the one without range.
    EXPECT_EQ(done, 1) << c.range;
    EXPECT_EQ(static_cast<int>(reported.size()), c.reports) << c.range;
    EXPECT_EQ(static_cast<int>(holes.GetActive().size() - before), c.holes) << c.range << " " << c.decal;
  }
  EXPECT_EQ(BulletHolePool::GetPlacedTotal() - placed, 1);
  EXPECT_EQ(HitProbe::GetTally().shots - probed, 3) << "no probe for a ray without range";
  // Has to stop the test when the list is empty, since back() on an empty container is undefined.
  ASSERT_FALSE(holes.GetActive().empty());
  EXPECT_NEAR(holes.GetActive().back()->worldPosition.z, 3.5f, 1e-3f) << "on the wall's face";
}

}  // namespace
}  // namespace kestrel::battle
