// The aim ray: a length below 1 becomes 100, and with nothing in the way the
// line runs that far from just below and in front of the camera.
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "render/AimRayLine.h"

namespace kestrel::render::testing {
namespace {

class AimRayTest : public engine::testing::EngineTest {};

TEST_F(AimRayTest, WithNothingHitTheLineRunsTheDefaultHundredUnits) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("Eye");
  go->SetActive(false);
  go->AddComponent<engine::Camera>();
  auto line = go->AddComponent<engine::LineRenderer>();
  auto aim = go->AddComponent<AimRayLine>();
  aim->length = 0.5f;
  go->SetActive(true);
  EXPECT_FLOAT_EQ(aim->length, 100.0f);
  Frame();
  ASSERT_EQ(line->positionCount(), 2);
  const engine::Vector3 start = line->GetPosition(0), end = line->GetPosition(1);
  EXPECT_NEAR(start.y, -0.3f, 1e-4);
  EXPECT_NEAR(start.z, 0.5f, 1e-4);
  EXPECT_NEAR((end - start).magnitude(), 100.0f, 1e-3);
  EXPECT_GT(end.y, start.y) << "tilted up by the small lift";

  aim->UpdateConvergingRay();
  const engine::Vector3 target = aim->ray().origin + aim->ray().direction * 100.0f;
  const engine::Vector3 along = aim->convergingRay().origin + aim->convergingRay().direction *
                                    (target - aim->convergingRay().origin).magnitude();
  EXPECT_NEAR((along - target).magnitude(), 0.0f, 1e-3) << "the side ray meets the aim ray's end";
  engine::Object::DestroyImmediate(go.get());
}

}  // namespace
}  // namespace kestrel::render::testing
