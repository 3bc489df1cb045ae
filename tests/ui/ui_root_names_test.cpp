#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/LogCapture.h"
#include "engine/ui/Canvas.h"
#include "ui/UIRoot.h"
#include "UiTestBase.h"

namespace kestrel::ui {
namespace {

TEST(UIRootNamesTest, TrackedViewNamesAreDistinctAndOutOfRangeIsEmpty) {
  kestrel::testing::LogCapture log;
  std::set<std::string> seen;
  for (int i = 0; i < UIRoot::kTrackedViewCount; ++i) {
    std::string_view t = UIRoot::GetTrackedViewName(i);
    EXPECT_FALSE(t.empty()) << i;
    EXPECT_TRUE(UIRoot::IsTrackedViewName(t));
    seen.emplace(t);
  }
  EXPECT_EQ(seen.size(), 114u);
  EXPECT_EQ(log.Errors(), 0u);
  EXPECT_TRUE(UIRoot::IsTrackedViewName("AlertDialogView"));
  EXPECT_TRUE(UIRoot::IsTrackedViewName(UIRoot::kMaskName));
  EXPECT_FALSE(UIRoot::IsTrackedViewName("Shop"));

  EXPECT_TRUE(UIRoot::GetTrackedViewName(-1).empty());
  EXPECT_TRUE(UIRoot::GetTrackedViewName(114).empty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "no tracked view name"), 2u) << log.Dump();
}

class UIRootCacheTest : public testing::UiTestBase {};

TEST_F(UIRootCacheTest, TheRootCachesTheCanvasScalerWhenItWakes) {
  ASSERT_FALSE(UIRoot::GetInstance());
  auto go = engine::GameObject::Create("Root");
  go->AddComponent<engine::Canvas>();
  auto scaler = go->AddComponent<engine::CanvasScaler>();
  auto root = go->AddComponent<UIRoot>();
  EXPECT_EQ(root->canvasScaler, scaler);
  engine::Object::DestroyImmediate(go);

  auto bare = engine::GameObject::Create("Bare");
  bare->AddComponent<engine::Canvas>();
  EXPECT_FALSE(bare->AddComponent<UIRoot>()->canvasScaler) << "no scaler on the canvas object";
  engine::Object::DestroyImmediate(bare);
}

}  // namespace
}  // namespace kestrel::ui
