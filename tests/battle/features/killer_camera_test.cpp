// The killer camera's status by the killer's kind, its offset from the death
// place, the blocked case and the focus it gives; the clip shot's end; the
// focus return timer.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/BattleManager.h"
#include "core/PackedIdUtil.h"
#include "engine/AnimationClip.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "battle/features/KillerCamera.h"
#include "support/TempDir.h"
#include "support/ViewStage.h"
#include "ui/ViewManager.h"
#include "ui/misc/PromptViews.h"
#include "ui/misc/SmallViews.h"

namespace kestrel::settings {
namespace {

// The item replay's alternative view 0.5 up and 4 away.
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "InterfaceSettings": {"ItemViewHeight": 0.5, "ItemViewRadius": 4},
  "LayerMasks": {"Masks": [0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}}})";

// Its address is all that matters: the tests compare it with the focus that the camera gives out.
struct Owner final : battle::IFocusTarget {
  battle::ICameraTarget* GetCameraTarget() override { return nullptr; }
};
// A killer that stays valid and stands at (5, 0, 5) unless a test moves it. The highlights are
// opaque pointers that are compared by identity.
struct Killer final : IKillerTarget {
  engine::Vector3 at{5, 0, 5};
  std::vector<const void*> highlights;
  bool IsValid() const override { return true; }
  engine::Vector3 GetKillerPosition() const override { return at; }
  std::vector<const void*> GetHighlights() const override { return highlights; }
};

// The owner is fixed at 3, so the kind is the single thing that varies between the ids.
ecs::PackedId Of(uint32_t kind) { return ecs::PackedId(PackedIdUtil::ComposeKindOwner(kind, 3)); }

class KillerCameraTest : public ::testing::Test {
 protected:
  // The current resource root is saved before it is switched, and the settings file is written
  // before anything can ask for it under the new root.
  KillerCameraTest() : previousRoot_(engine::Resources::Root()) {
    dir_.Write("settings/BattleSettings.asset", kSettings);
    engine::Resources::SetRoot(dir_.path());
  }
  ~KillerCameraTest() override {
    // Objects are destroyed here and not in the test body, so that a wall is removed even when an
    // assertion ends the test early. Left standing, it would block the cameras of later tests.
    for (auto& o : objects_) engine::Object::DestroyImmediate(o.get());
    // Settings loaded from the temporary directory are dropped before the old root returns,
    // otherwise later tests could be served the cached ones.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
  }
  kestrel::testing::TempDir dir_;
  std::filesystem::path previousRoot_;
  engine::Player player_;
  std::vector<engine::Ref<engine::GameObject>> objects_;
  Owner owner_;
  Killer killer_;
  // The finder ignores the id and hands back the same killer, so differences between kinds come
  // from the id alone. It captures this, and killer_ and owner_ are declared earlier so that they
  // outlive the camera.
  KillerCamera camera_{&owner_, [this](ecs::PackedId) -> IKillerTarget* { return &killer_; }};
};

TEST_F(KillerCameraTest, TheKillersKindGivesModeAndStatus) {
  // Mode and status vary independently: kinds 17 and 33 share status 1 but differ in mode. Status
  // 0 is the offset pose, 1 is behind the killer and 2 is no pose.
  struct Case {
    uint32_t kind;
    int mode, status;
  } cases[] = {{7, 0, 0}, {24, 0, 0}, {17, 1, 1}, {23, 1, 0}, {32, 1, 0}, {33, 0, 1}, {10, 0, 2}};
  for (const Case& c : cases) {
    // Classify needs nothing but the id, so no positions are set up for this loop.
    camera_.Classify(Of(c.kind));
    EXPECT_EQ(camera_.GetMode(), c.mode) << c.kind;
    EXPECT_EQ(camera_.GetStatus(), c.status) << c.kind;
  }
  camera_.Setup(Of(10), {}, {}, {});
  EXPECT_EQ(camera_.GetStatus(), KillerCamera::kNoPose);
  EXPECT_EQ(camera_.GetFocusObject(), &owner_) << "a character killer: the owner's own focus";
}

TEST_F(KillerCameraTest, TheOffsetFromTheDeathPlaceAndTheBlockedCase) {
  // The head is 1 m above the victim at the origin.
  camera_.Setup(Of(7), {0, 1, -1}, {0, 0, -9}, {0, 0, 0});
  // Point A at (0, 1, -1) is 1 m from the head at (0, 1, 0), below the 2 m limit, so the fixed 3 m
  // applies. The way runs from A towards the head, hence the positive z.
  EXPECT_NEAR(camera_.GetOffset().z, 3.0f, 1e-4) << "closer than 2 m: 3 m along the way";
  camera_.Setup(Of(7), {0, 1, -5}, {0, 0, -9}, {0, 0, 0});
  // Now the distance is 5 m, and 5 + 2 = 7.
  EXPECT_NEAR(camera_.GetOffset().z, 7.0f, 1e-4) << "the full distance plus 2 m";
  camera_.Update();
  // The killer's z of 5 plus the offset of 7 gives 12.
  EXPECT_NEAR(camera_.GetCameraPosition().z, 12.0f, 1e-4) << "at the killer plus the offset";
  EXPECT_EQ(camera_.GetFocusObject(), &camera_);

  engine::Ref<engine::GameObject> wall = engine::GameObject::Create("wall");
  objects_.push_back(wall);
  // The wall fills z 0.25 to 0.35, just beyond the head at z 0. At 40 wide and 10 high, it also
  // cuts off candidates that swing to the side or upwards.
  wall->transform()->SetPosition({0, 1, 0.3f});
  wall->AddComponent<engine::BoxCollider>()->SetSize({40, 10, 0.1f});
  // Setup tests the way with physics queries, so the wall has to be known to physics before the
  // next call.
  engine::Physics::SyncTransforms();
  // The same arguments gave a free offset at the start of this test, so the wall is what makes the
  // difference.
  camera_.Setup(Of(7), {0, 1, -1}, {0, 0, -9}, {0, 0, 0});
  EXPECT_EQ(camera_.GetStatus(), KillerCamera::kBlocked) << "all six candidates behind the wall";
  camera_.Update();
  EXPECT_EQ(camera_.GetCameraPosition(), (engine::Vector3{0, 1, -1})) << "at point A";
  const engine::Vector3 facing = camera_.GetCameraRotation() * engine::Vector3::forward();
  // From A (0, 1, -1) to B (0, 0, -9) is (0, -1, -8), with length sqrt(65), about 8.062. Its z
  // part is -8 / 8.062 = -0.9923.
  EXPECT_NEAR(facing.z, -0.9923f, 1e-3) << "looking at point B";
  EXPECT_FALSE(camera_.IsFinished());
  camera_.End();
  EXPECT_TRUE(camera_.IsFinished());
}

TEST_F(KillerCameraTest, BehindTheKillerByTheSettingsHeightAndRadius) {
  camera_.Setup(Of(33), {0, 1, -5}, {0, 0, -9}, {0, 0, 0});
  ASSERT_EQ(camera_.GetStatus(), KillerCamera::kBehind);
  camera_.Update();
  // From the victim (no look agent) through the killer at (5, 0, 5), 4 m beyond it, 0.5 up.
  const float along = 5 + 4 / std::sqrt(2.0f);
  EXPECT_NEAR(camera_.GetCameraPosition().x, along, 1e-3);
  EXPECT_NEAR(camera_.GetCameraPosition().y, 0.5f, 1e-3);
  EXPECT_NEAR(camera_.GetCameraPosition().z, along, 1e-3);
}

TEST_F(KillerCameraTest, AKillsFallbackStandsInForTheOwnerUntilTheEnd) {
  Owner director;
  // Kind 10 has no pose of its own, so the camera must hand its focus to someone else. The
  // director given here takes that place until End drops it.
  camera_.SetupKill(Of(10), {}, {}, {}, nullptr, KillerCamera::kFollow, &director);
  EXPECT_EQ(camera_.GetFocusObject(), &director);
  camera_.End();
  EXPECT_EQ(camera_.GetFocusObject(), &owner_);
  camera_.SetupKill(Of(10), {}, {}, {}, nullptr, KillerCamera::kFollow, nullptr);
  EXPECT_EQ(camera_.GetFocusObject(), &owner_) << "none given: the owner";
}

TEST_F(KillerCameraTest, TheViewOpensWithTheKillersHighlightsAsTheFocusAndClosesAtTheEnd) {
  // The stage and the registration come before the camera takes the focus, since the view manager
  // has to be able to create the view at that moment.
  kestrel::testing::ViewStage stage;
  ui::RegisterSmallViews();
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  // The values do not matter; the addresses of these two locals serve as the highlight entries.
  const int first = 1, second = 2;
  killer_.highlights = {&first, &second};
  camera_.Setup(Of(7), {0, 1, -5}, {0, 0, -9}, {0, 0, 0});
  // The view opens when the camera takes the focus, so the highlights have to be in place by then.
  camera_.OnFocusEnter();
  const ui::KillerCameraView* view = views.GetView<ui::KillerCameraView>();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetRecord().size(), 2u);
  EXPECT_EQ(view->GetRecord()[1].entry, &second);
  EXPECT_EQ(view->GetRecord()[1].a, 2);
  EXPECT_EQ(view->GetRecord()[1].b, 1);
  camera_.End();
  EXPECT_EQ(views.GetView<ui::KillerCameraView>(), nullptr);
  EXPECT_TRUE(camera_.IsFinished());
  camera_.End();  // nothing left to close
}

TEST(CameraClipShotTest, TheShotEndsOnceAfterThreeSeconds) {
  int finished = 0;
  // There is no battle manager and no clip in this test. The shot must still keep time, give a
  // pose when asked and call back at its end.
  CameraClipShot shot({1, 2, 3}, engine::Quaternion::identity(), ecs::PackedId(5), [&] { ++finished; });
  battle::CameraPose pose;
  for (int i = 0; i < 30; ++i) shot.Update(0.1f);
  EXPECT_EQ(finished, 0) << "three seconds are not yet past";
  shot.GetPose(pose);
  // Updates go on well past the end, to 4 seconds in all, so a callback fired on each late update
  // would push the count above 1.
  for (int i = 0; i < 10; ++i) shot.Update(0.1f);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(shot.IsDone());
}

}  // namespace
}  // namespace kestrel::settings

namespace kestrel::settings {
namespace {

TEST(CameraClipShotTest, TheBattleCameraPlaysTheClipUnderTheHolderAndReturnsToTheOrigin) {
  engine::Player player;
  battle::BattleManager::Begin();
  engine::Ref<engine::GameObject> cameraObject = engine::GameObject::Create("camera");
  battle::BattleManager::GetInstance()->viewCamera = cameraObject->AddComponent<engine::Camera>();
  int finished = 0;
  CameraClipShot shot({1, 2, 3}, engine::Quaternion::Euler(0, 90, 0), ecs::PackedId(5), [&] { ++finished; });
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->SetLength(2);
  // The empty path addresses the animated object itself. The height rises linearly from 0 to 4
  // over 2 seconds, which puts it at 2 after one second.
  clip->SetCurve("", "localPosition.y", engine::AnimationCurve::Linear(0, 0, 2, 4));
  shot.clip = clip;

  // The first update hangs the camera under a holder placed at the shot's position. The clip then
  // drives the local position, so its curve is relative to the holder.
  shot.Update(1.0f);
  engine::Ref<engine::Transform> holder = cameraObject->transform()->parent();
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->gameObject()->name(), CameraClipShot::kHolderName);
  EXPECT_EQ(holder->position(), engine::Vector3(1, 2, 3));
  EXPECT_NEAR(cameraObject->transform()->localPosition().y, 2, 1e-4) << "the clip at one second";
  battle::CameraPose pose;
  shot.GetPose(pose);
  EXPECT_EQ(pose.position, cameraObject->transform()->position());

  // 1 + 1.5 = 2.5 seconds: past the clip's 2 but short of the shot's 3, so the camera is still
  // under the holder.
  shot.Update(1.5f);  // past the clip's end: the camera keeps where the clip left it
  EXPECT_NEAR(cameraObject->transform()->localPosition().y, 2, 1e-4);
  // At 3.5 seconds the shot is over. The camera has to leave the holder before the holder is
  // destroyed, or it would be destroyed along with it as a child.
  shot.Update(1.0f);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(cameraObject->transform()->parent());
  EXPECT_EQ(cameraObject->transform()->position(), engine::Vector3());
  // The holder's destruction is completed by a tick, so the search by name comes after one.
  player.Tick();
  EXPECT_FALSE(engine::GameObject::Find(CameraClipShot::kHolderName));
  battle::BattleManager::End();
}

}  // namespace
}  // namespace kestrel::settings
