// Cameras (projection state, viewport points, renders), input set by the host
// (keys pressed this frame) and clip curves sampled onto transforms.

#include <gtest/gtest.h>

#include "engine/AnimationClip.h"
#include "engine/Camera.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace kestrel::engine {
namespace {

class CameraInputTest : public testing::EngineTest {};

TEST_F(CameraInputTest, ViewportPointsFollowThePerspectiveOfTheCamera) {
  auto object = GameObject::Create("camera");
  object->SetTag(Camera::kMainCameraTag);
  Ref<Camera> camera = object->AddComponent<Camera>();
  camera->SetAspect(1);
  camera->SetFieldOfView(90);
  EXPECT_EQ(Camera::main(), camera.get());
  struct Case {
    Vector3 world;
    Vector3 viewport;
  };
  // At 90 degrees a point as far to the side as ahead sits on the edge.
  for (const Case& c : {Case{{0, 0, 10}, {0.5f, 0.5f, 10}}, Case{{10, 0, 10}, {1, 0.5f, 10}},
                        Case{{0, -5, 5}, {0.5f, 0, 5}}}) {
    const Vector3 v = camera->WorldToViewportPoint(c.world);
    EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
    EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
    EXPECT_NEAR(v.z, c.viewport.z, 1e-4f);
    const Vector3 back = camera->ViewportToWorldPoint(v);
    EXPECT_NEAR(Vector3::Distance(back, c.world), 0, 1e-3f);
  }
  object->transform()->SetPositionAndRotation({0, 0, 10}, Quaternion::Euler(0, 180, 0));
  EXPECT_NEAR(camera->WorldToViewportPoint({0, 0, 0}).z, 10, 1e-4f) << "behind it, turned round";

  camera->SetAspect(0);
  camera->SetTargetTexture(RenderTexture::Create(200, 100));
  EXPECT_FLOAT_EQ(camera->aspect(), 2.0f) << "the target's shape";
  // Screen rays start on the near plane and pass through the pixel's world points.
  const Vector3 far = camera->ViewportToWorldPoint({0.75f, 0.25f, 20});
  const Ray ray = camera->ScreenPointToRay({150, 25, 0});
  EXPECT_NEAR(camera->WorldToViewportPoint(ray.origin).z, camera->nearClipPlane(), 1e-3f);
  EXPECT_NEAR(Vector3::Distance(ray.GetPoint(Vector3::Distance(ray.origin, far)), far), 0, 1e-3f);
  camera->Render();
  EXPECT_EQ(camera->renderCount(), 1);
  camera->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  Object::DestroyImmediate(object.get());
}

TEST_F(CameraInputTest, AKeyIsDownOnlyInTheFrameItWentDown) {
  Input::Reset();
  Input::SetKey(117, true);
  EXPECT_TRUE(Input::GetKeyDown(117));
  EXPECT_TRUE(Input::GetKey(117));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(117));
  EXPECT_TRUE(Input::GetKey(117));
  Input::SetKey(117, false);
  EXPECT_TRUE(Input::GetKeyUp(117));
  Input::SetAxis("Horizontal", 0.5f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
  Input::Reset();
}

TEST_F(CameraInputTest, ClipCurvesSampleOntoTheNamedChildren) {
  auto root = GameObject::Create("rig");
  auto pivot = GameObject::Create("Pivot");
  pivot->transform()->SetParent(root->transform(), false);
  auto clip = AnimationClip::Create("shake", 1);
  AnimationCurve x;
  x.AddKey({0, 0, 1, 1});
  x.AddKey({1, 1, 1, 1});
  clip->SetCurve("Pivot", "localPosition.x", x);
  clip->SetCurve("", "localEulerAngles.y", x);
  clip->SetCurve("Missing", "localPosition.x", x);
  clip->SampleAnimation(*root, 0.5f);
  EXPECT_NEAR(pivot->transform()->localPosition().x, 0.5f, 1e-4f);
  EXPECT_NEAR(root->transform()->localEulerAngles().y, 0.5f, 1e-3f);
  clip->SetCurve("Pivot", "localPosition.x", AnimationCurve());
  EXPECT_EQ(clip->curves().size(), 2u) << "an empty curve removes it";
  Object::DestroyImmediate(root.get());
}

}  // namespace
}  // namespace kestrel::engine
