// The animated model of a remote device: its body turns to face where the
// device goes (keeping its front when backing up), the animator hears the
// speed and the aim against the body, and the speed drops to zero once the
// device has stood still for more than a frame.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "FakeDevice.h"
#include "character/CharacterFixture.h"
#include "character/remote_device/DeviceItemView.h"
#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;

class DeviceAnimatorViewTest : public testing::CharacterWorld {
 protected:
  DeviceAnimatorViewTest() {
    Live(1);
    root = engine::GameObject::Create("drone_view");
    body = engine::GameObject::Create("Body");
    body->transform()->SetParent(root->transform());
    controller = engine::AnimatorController::Create("drone_view");
    for (const char* name : {"Speed", "AimPitch", "AimYaw"})
      controller->AddParameter(name, engine::AnimatorControllerParameterType::Float);
    controller->AddState(controller->AddLayer("Base Layer"), "Idle", engine::AnimationClip::Create("Idle", 1.0f, true));
    animator = body->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(engine::Ref<engine::RuntimeAnimatorController>(controller.get()));
    aimAnchor = engine::GameObject::Create("AimAnchor");
    aimAnchor->transform()->SetParent(body->transform());
    aimAnchor->transform()->SetLocalPosition({0, 0.1f, 0});
    view = root->AddComponent<DeviceItemAnimatorView>().get();
    view->animatorAnchor = aimAnchor->transform();
    view->Bind(&device);
  }
  ~DeviceAnimatorViewTest() override {
    view->Unbind();
    engine::Object::DestroyImmediate(root.get());
  }
  /// One frame in which the device stands at the point.
  void MoveTo(Vector3 p) {
    AdvanceEngineTime(0.1);
    device.position = p;
    view->OnPositionChanged(p);
  }
  float Param(int hash) const { return animator->GetFloat(hash); }

  testing::FakeDevice device;
  std::shared_ptr<engine::AnimatorController> controller;
  engine::Ref<engine::GameObject> root, body, aimAnchor;
  engine::Ref<engine::Animator> animator;
  DeviceItemAnimatorView* view = nullptr;
};

TEST_F(DeviceAnimatorViewTest, TheBodyFacesTheWayTheDeviceGoesAndKeepsItsFrontBackingUp) {
  for (int i = 1; i <= 5; ++i) MoveTo({0, 0, 0.3f * i});
  const Vector3 forward = view->GetBodyRotation() * Vector3::forward();
  EXPECT_GT(forward.z, 0.99f) << "driving forwards faces forwards";
  EXPECT_GT(Param(DeviceAnimatorParams::Speed()), 0.0f);
  EXPECT_EQ(view->GetAnchorPosition(), aimAnchor->transform()->position()) << "its own anchor";

  for (int i = 4; i >= -4; --i) MoveTo({0, 0, 0.3f * i});
  EXPECT_GT((view->GetBodyRotation() * Vector3::forward()).z, 0.99f) << "backing up keeps the front";

  // Standing still for more than a frame: the next tick stops the walk cycle.
  AdvanceEngineTime(0.1);
  AdvanceEngineTime(0.1);
  view->Tick();
  EXPECT_EQ(Param(DeviceAnimatorParams::Speed()), 0.0f);
}

TEST_F(DeviceAnimatorViewTest, TheAimIsGivenAgainstTheBodyAsSignedAngles) {
  view->SetBodyRotation(Quaternion::Euler({0, 90, 0}));
  device.aim = Quaternion::Euler({-20, 60, 0});
  view->OnAimChanged();
  EXPECT_NEAR(Param(DeviceAnimatorParams::AimPitch()), -20.0f, 0.01f);
  EXPECT_NEAR(Param(DeviceAnimatorParams::AimYaw()), -30.0f, 0.01f);
}

}  // namespace
}  // namespace kestrel::character
