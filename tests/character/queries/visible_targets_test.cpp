// What the battle camera sees: the view test's edges, sight lines to a
// watched object's points, and the throttled variant sighting checks.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <stdexcept>
#include <vector>

#include "battle/SceneSwitches.h"
#include "battle/VariantMarker.h"
#include "battle/BattleManager.h"
#include "battle/session/BattleSession.h"
#include "character/queries/VariantSightings.h"
#include "character/queries/VisibleTargets.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "settings/BattleSettings.h"
#include "support/TempDir.h"
#include "ui/HudMath.h"

namespace kestrel::character {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

/// A camera at the origin looking along +z, and objects made in the scene.
class VisibleTargetsTest : public ::testing::Test {
 protected:
  VisibleTargetsTest() {
    camera = Make("camera")->AddComponent<engine::Camera>();
    camera->SetFarClipPlane(100);
    // The next check time is static and outlives a test, so it is reset both here and in the
    // destructor; a stopped check left by one test would otherwise keep the next from checking at
    // all.
    VisibleTargets::ResetVariantSightings();
    // Settings whose sight line meets every layer.
    dir.Write("settings/BattleSettings.asset",
              R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": )"
              R"({"LayerMasks": {"Masks": [0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}}})");
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(dir.path());
  }
  ~VisibleTargetsTest() override {
    // Loaded settings are dropped before the old root returns, so that later tests do not read
    // this fixture's file from the cache.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot);
    VisibleTargets::ResetVariantSightings();
    for (auto& go : made)
      if (go) engine::Object::DestroyImmediate(go.get());
  }
  Ref<GameObject> Make(const char* name, Vector3 at = {}) {
    Ref<GameObject> go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    made.push_back(go);
    return go;
  }
  Ref<Transform> Point(Vector3 at) { return Make("point", at)->transform(); }
  // A wall given a parent becomes part of that object's hierarchy, which is how a test makes the
  // sight line meet the target itself.
  void Wall(float z, Ref<Transform> parent = nullptr) {
    Ref<GameObject> go = Make("wall", {0, 0, z});
    if (parent) go->transform()->SetParent(parent);
    go->AddComponent<engine::BoxCollider>()->SetSize({10, 10, 0.2f});
  }

  // Member initialisers run before the constructor's body, so this captures the root before
  // SetRoot replaces it.
  std::string previousRoot = engine::Resources::Root();
  kestrel::testing::TempDir dir;
  engine::Player player;
  Ref<engine::Camera> camera;
  std::vector<Ref<GameObject>> made;
};

TEST_F(VisibleTargetsTest, TheViewTestTakesItsEdgesAndTheFarPlaneAndIgnoresTheNearPlane) {
  Vector3 v;
  // Viewport (1, 1) at depth 100 is the top right corner on the far plane, so one point tests
  // three inclusive limits at once.
  EXPECT_TRUE(ui::HudMath::IsInView(camera, camera->ViewportToWorldPoint({1, 1, 100}), v));
  EXPECT_NEAR(v.z, 100, 1e-3);
  EXPECT_TRUE(ui::HudMath::IsInView(camera, {0, 0, 0}, v)) << "depth 0";
  EXPECT_FALSE(ui::HudMath::IsInView(camera, {0, 0, -5}, v));
  EXPECT_NEAR(v.z, -5, 1e-3) << "written when out of view too";
}

TEST_F(VisibleTargetsTest, APointIsVisibleOverAClearLineOrOneThatMeetsTheTargetItself) {
  const Ref<Transform> target = Make("target", {0, 0, 20})->transform();
  const Ref<Transform> behind = Point({0, 0, 30});
  EXPECT_TRUE(VisibleTargets::IsAnyPointVisible(camera, target, {behind}));
  // This wall stands at 25, between the target at 20 and the point at 30, so the line does meet
  // it; the point stays visible only because the wall is the target's child.
  Wall(25, target);
  EXPECT_TRUE(VisibleTargets::IsAnyPointVisible(camera, target, {behind})) << "the target's own child";
  Wall(10);
  EXPECT_FALSE(VisibleTargets::IsAnyPointVisible(camera, target, {behind}));
  EXPECT_FALSE(VisibleTargets::IsAnyPointVisible(camera, target, {Point({0, 0, -5})})) << "behind the camera";
  // The point at z = 5 lies in front of the wall at 10, and one visible point is enough.
  EXPECT_TRUE(VisibleTargets::IsAnyPointVisible(camera, target, {behind, Point({0, 0, 5})})) << "the second point";
  // The first point is hidden by the wall at 10, so the search has to go on to the null one.
  EXPECT_THROW(VisibleTargets::IsAnyPointVisible(camera, target, {behind, nullptr}), std::invalid_argument);
}

TEST_F(VisibleTargetsTest, VariantChecksAreThrottledAndStopWhenNothingIsLeftOrTheModeIsOff) {
  Ref<GameObject> scene = Make("variants");
  battle::VariantSwitcher* switcher = scene->AddComponent<battle::VariantSwitcher>().get();
  Ref<GameObject> a = Make("a", {0, 0, 20});
  battle::VariantMarker* marker = a->AddComponent<battle::VariantMarker>().get();
  marker->SightPoints().push_back(a->transform());
  switcher->Entries.push_back({5, a, nullptr});
  const float interval = settings::BattleSettings::GetInstance().AimAssistSwitches.CheckInterval;
  // The largest float stands for checks that have stopped, a time the clock does not reach.
  const float max = std::numeric_limits<float>::max();

  VisibleTargets::CheckVariantSightings(camera, 1);
  EXPECT_FLOAT_EQ(VisibleTargets::GetNextCheckTime(), engine::Time::time() + interval) << "still pending";
  // Engine time does not advance in this test, so the next call comes before the interval is over.
  // Had it looked at the settled marker, the next check time would have become the maximum.
  marker->SetSettled(true);
  VisibleTargets::CheckVariantSightings(camera, 1);
  EXPECT_FLOAT_EQ(VisibleTargets::GetNextCheckTime(), engine::Time::time() + interval) << "not before the interval";

  VisibleTargets::ResetVariantSightings();
  VisibleTargets::CheckVariantSightings(camera, 1);
  EXPECT_EQ(VisibleTargets::GetNextCheckTime(), max) << "every variant settled";

  // The variant is made pending again so that only the other mode can be the reason for stopping.
  marker->SetSettled(false);
  VisibleTargets::ResetVariantSightings();
  VisibleTargets::CheckVariantSightings(camera, 2);
  EXPECT_EQ(VisibleTargets::GetNextCheckTime(), max) << "another mode stops the checks";

  // As a battle system: the start resets the stopped checks, the update checks through the main camera.
  VariantSightingSystem& system = VariantSightingSystem::GetInstance();
  // The checks are stopped at this point, so a next check time of 0 can only come from Init.
  system.Init();
  EXPECT_EQ(VisibleTargets::GetNextCheckTime(), 0);
  battle::BattleManager::Begin().mainCamera = camera;
  system.Update();
  EXPECT_FLOAT_EQ(VisibleTargets::GetNextCheckTime(), engine::Time::time() + interval) << "checked, still pending";

  // Checks made while the scene content loads find no variant and stop; the manager taking the
  // session (its content loaded) starts them again.
  marker->SetSettled(true);
  VisibleTargets::ResetVariantSightings();
  system.Update();
  EXPECT_EQ(VisibleTargets::GetNextCheckTime(), max) << "nothing pending while loading";
  marker->SetSettled(false);
  battle::BattleSession session(nullptr);
  // The update before left the checks stopped, and a pending marker alone does not wake them.
  // Handing the manager a session is what resets the time and lets the next update check again.
  battle::BattleManager::GetInstance()->SetSession(&session);
  system.Update();
  EXPECT_FLOAT_EQ(VisibleTargets::GetNextCheckTime(), engine::Time::time() + interval) << "checked again";
  // The session is a local of this test, so the manager gives it up before it goes out of scope.
  battle::BattleManager::GetInstance()->SetSession(nullptr);
  battle::BattleManager::End();
}

TEST_F(VisibleTargetsTest, ABoneOutsideItsCharactersListIsAnError) {
  // A default-made bone has no character whose list could hold it, and asking for its transform
  // throws instead of returning null.
  EXPECT_THROW(TargetBone{}.GetTransform(), std::out_of_range);
}

}  // namespace
}  // namespace kestrel::character
