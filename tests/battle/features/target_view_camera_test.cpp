// The target view camera: the free viewpoint around the target, the slowed
// sequence on real time and the time scale it gives back.

#include <gtest/gtest.h>

#include <vector>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "battle/features/TargetViewCamera.h"
#include "support/TempDir.h"

namespace kestrel::settings {
namespace {

// Delay 0.5 s, slow scale 0.1, out 2 s, distance 3, height 1, thickness 0.2, back a half, closing 1 s;
// the sight check collides with layer 0.
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "SettingsGroupB": {"Values": [0.5, 0.1, 2.0, 3.0, 1.0, 0.2, 0.5, 1.0]},
  "LayerMasks": {"Masks": [0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}}})";

// Stands at the origin without any rotation, so the offsets from the settings read directly as
// world coordinates: distance 3 and height 1 put the viewpoint behind it at (0, 1, -3).
struct Subject final : ITargetViewSubject {
  engine::Vector3 GetPosition() const override { return {}; }
  engine::Quaternion GetRotation() const override { return engine::Quaternion::identity(); }
  engine::Vector3 GetSecondPoint() const override { return {}; }
  engine::Quaternion GetSecondRotation() const override { return engine::Quaternion::identity(); }
};

// Runs the camera on a hand-driven clock, with its settings read from a temporary folder. Tests
// advance time through Frame() and block sides of the subject through Wall().
class TargetViewCameraTest : public ::testing::Test {
 protected:
  // The old root is saved in the initialiser list, before the body replaces it. The settings file
  // is written first, so it is in place once the new root is active.
  TargetViewCameraTest() : previousRoot_(engine::Resources::Root()) {
    dir_.Write("settings/BattleSettings.asset", kSettings);
    engine::Resources::SetRoot(dir_.path());
  }
  ~TargetViewCameraTest() override {
    for (auto& wall : walls_) engine::Object::DestroyImmediate(wall.get());
    // Drops the assets loaded from the temporary folder before the old root returns; otherwise a
    // later test could still be given this test's settings.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
  }
  void Wall(engine::Vector3 at) {
    engine::Ref<engine::GameObject> wall = engine::GameObject::Create("wall");
    wall->transform()->SetPosition(at);
    // The box is 3 high and is placed at height 1, so it covers heights from -0.5 to 2.5. It
    // stands halfway between the subject and one viewpoint and cuts the line of sight between
    // them.
    wall->AddComponent<engine::BoxCollider>()->SetSize({1, 3, 1});
    walls_.push_back(wall);
    // Physics queries work on synced poses, so without this call the new wall might not yet block
    // at its position.
    engine::Physics::SyncTransforms();
  }
  // The order is that of a real frame: the clock moves on, the player takes the new time from it,
  // and the camera then works with that time.
  void Frame(double seconds) {
    clock_->AdvanceSeconds(seconds);
    player_.Tick();
    camera_.Tick();
  }

  kestrel::testing::TempDir dir_;
  std::filesystem::path previousRoot_;
  // Declared before the player, which is built from it; members are initialised in the order of
  // their declaration.
  std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
  engine::Player player_{clock_};
  std::vector<engine::Ref<engine::GameObject>> walls_;
  Subject subject_;
  TargetViewCamera camera_;
};

TEST_F(TargetViewCameraTest, TheViewpointIsTheFirstFreeSideAndBehindWhenAllAreBlocked) {
  camera_.Start(&subject_, {});
  EXPECT_EQ(camera_.FindViewpoint(), (engine::Vector3{0, 1, -3})) << "behind, first";
  Wall({0, 1, -1.5f});
  EXPECT_EQ(camera_.FindViewpoint(), (engine::Vector3{3, 1, 0})) << "then to the right";
  // The earlier walls stay up, so each query sees all sides blocked so far: behind from the start,
  // now also right and forward.
  Wall({1.5f, 1, 0});
  Wall({0, 1, 1.5f});
  EXPECT_EQ(camera_.FindViewpoint(), (engine::Vector3{-3, 1, 0})) << "right and forward blocked: the left";
  Wall({-1.5f, 1, 0});
  EXPECT_EQ(camera_.FindViewpoint(), (engine::Vector3{0, 1, -3})) << "all blocked: behind";
}

TEST_F(TargetViewCameraTest, TheSequenceRunsOnRealTimeAndGivesBackTheSavedScale) {
  // The value differs from both the usual 1 and the slow scale 0.1, so the check at the end can
  // tell which scale was given back. It has to be saved before the sequence slows time.
  engine::Time::SetTimeScale(0.7f);
  camera_.SaveTimeScale();
  int finished = 0;
  camera_.Start(&subject_, [&] { ++finished; });
  battle::CameraPose pose;
  // Six frames make 0.6 s, just past the 0.5 s delay.
  for (int i = 0; i < 6; ++i) Frame(0.1);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f) << "slowed after the delay";
  // One second has now passed since the start, half of the 2 s way out: z is -3 * 0.5 = -1.5 and y
  // is 1 * 0.5 = 0.5. On scaled time these four frames would count for just 0.04 s.
  for (int i = 0; i < 4; ++i) Frame(0.1);
  camera_.GetPose(pose);
  EXPECT_NEAR(pose.position.z, -1.5f, 0.02f) << "halfway out after 1 s of real time at scale 0.1";
  EXPECT_NEAR(pose.position.y, 0.5f, 0.01f);
  // At 2.5 s the closing move is half done. It leads from z = -3 to half that distance, -1.5, so
  // the midpoint is -2.25.
  for (int i = 0; i < 15; ++i) Frame(0.1);
  camera_.GetPose(pose);
  EXPECT_NEAR(pose.position.z, -2.25f, 0.02f) << "half of the closing move towards the middle";
  // 3.3 s in total, past the end at 2 + 1 = 3 s. The pose then rests on the end point of the
  // closing move.
  for (int i = 0; i < 8; ++i) Frame(0.1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(camera_.IsRunning());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.7f) << "the saved scale, not 1";
  camera_.GetPose(pose);
  EXPECT_NEAR(pose.position.z, -1.5f, 1e-4f);
  for (int i = 0; i < 5; ++i) Frame(0.1);
  EXPECT_EQ(finished, 1) << "called once";
  // The time scale is global, so it goes back to 1 for the tests that follow.
  engine::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace kestrel::settings
