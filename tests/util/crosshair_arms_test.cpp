#include "util/CrosshairArms.h"

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/ui/Canvas.h"

namespace kestrel::util {
namespace {

class CrosshairArmsTest : public engine::testing::EngineTest {};

TEST_F(CrosshairArmsTest, TheArmsAreFoundByNameAndMoveInCanvasUnitsKeepingTheirOtherCoordinate) {
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::Canvas>()->scaleFactor = 2;
  auto body = engine::GameObject::Create("Body");
  body->transform()->SetParent(canvas->transform(), false);
  engine::Ref<engine::Transform> arms[4];
  const char* names[4] = {CrosshairArms::kLeftName, CrosshairArms::kRightName, CrosshairArms::kUpName,
                          CrosshairArms::kDownName};
  auto holder = engine::GameObject::Create("Holder");
  holder->transform()->SetParent(body->transform(), false);
  for (int i = 0; i < 4; ++i) {
    auto arm = engine::GameObject::Create(names[i]);
    arm->transform()->SetParent(holder->transform(), false);  // deeper than a direct child
    arm->transform()->SetLocalPosition({3, 4, 5});
    arms[i] = arm->transform();
  }
  auto crosshair = body->AddComponent<CrosshairArms>();
  ASSERT_EQ(crosshair->left, arms[0]);
  ASSERT_EQ(crosshair->down, arms[3]);
  crosshair->SetSpread(20);
  EXPECT_EQ(arms[0]->localPosition(), engine::Vector3(-10, 4, 0));
  EXPECT_EQ(arms[1]->localPosition(), engine::Vector3(10, 4, 0));
  EXPECT_EQ(arms[2]->localPosition(), engine::Vector3(3, 10, 0));
  EXPECT_EQ(arms[3]->localPosition(), engine::Vector3(3, -10, 0));
}

}  // namespace
}  // namespace kestrel::util
