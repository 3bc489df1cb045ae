/*
 * Checks the UI root's table of tracked view names and how the root fits itself to the screen. The
 * name lookup is static and needs no scene, while the other tests build a canvas object and add
 * the root last, because it reads its surroundings as it wakes. Screen size and root instance are
 * shared between tests, so what a test creates or changes is undone at its end.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "support/LogCapture.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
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
  // A name that occurred twice would make the set smaller than the table, so this checks the count
  // and the distinctness together.
  EXPECT_EQ(seen.size(), 114u);
  // Has to come before the calls with bad indices below, which log one error each.
  EXPECT_EQ(log.Errors(), 0u);
  EXPECT_TRUE(UIRoot::IsTrackedViewName("AlertDialogView"));
  EXPECT_TRUE(UIRoot::IsTrackedViewName(UIRoot::kMaskName));
  EXPECT_FALSE(UIRoot::IsTrackedViewName("Shop"));

  EXPECT_TRUE(UIRoot::GetTrackedViewName(-1).empty());
  // Valid indices run from 0 to 113, so 114 is the first one past the end.
  EXPECT_TRUE(UIRoot::GetTrackedViewName(114).empty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "no tracked view name"), 2u) << log.Dump();
}

class UIRootCacheTest : public testing::UiTestBase {};

TEST_F(UIRootCacheTest, TheRootCachesTheCanvasScalerWhenItWakes) {
  ASSERT_FALSE(UIRoot::GetInstance());
  auto go = engine::GameObject::Create("Root");
  go->AddComponent<engine::Canvas>();
  // Must be added before the root, which looks for the scaler once as it wakes.
  auto scaler = go->AddComponent<engine::CanvasScaler>();
  auto root = go->AddComponent<UIRoot>();
  EXPECT_EQ(root->canvasScaler, scaler);
  // The first root is destroyed before the second is made, so the two never exist side by side.
  engine::Object::DestroyImmediate(go);

  auto bare = engine::GameObject::Create("Bare");
  bare->AddComponent<engine::Canvas>();
  EXPECT_FALSE(bare->AddComponent<UIRoot>()->canvasScaler) << "no scaler on the canvas object";
  engine::Object::DestroyImmediate(bare);
}

TEST_F(UIRootCacheTest, TheRootFollowsTheScreenSizeAndATopCanvasAgainAfterAMove) {
  // The resolution is global, so it is kept here and put back at the end.
  const int width = engine::Screen::width(), height = engine::Screen::height();
  engine::Screen::SetResolution(800, 600);
  auto go = engine::GameObject::Create("Root");
  go->AddComponent<engine::Canvas>();
  auto root = go->AddComponent<UIRoot>();
  EXPECT_EQ(root->GetRootSize(), (engine::Vector2{800, 600})) << "fitted when it wakes";
  // The repeated 1024 by 768 covers a frame without any change of size; the last pair goes back to
  // the starting size.
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{1024, 768}, std::pair{800, 600}}) {
    engine::Screen::SetResolution(w, h);
    Frame();
    EXPECT_EQ(root->GetRootSize(), (engine::Vector2{float(w), float(h)}));
  }

  // Under another object the canvas is not fitted; back at the top it is, on the same screen.
  auto holder = engine::GameObject::Create("Holder");
  go->transform()->SetParent(holder->transform());
  // A size that fits no screen used here: if it survives the frame, the root has left the canvas
  // alone.
  engine::RectTransform::Of(go)->SetSizeDelta({10, 10});
  Frame();
  EXPECT_EQ(root->GetRootSize(), (engine::Vector2{10, 10}));
  go->transform()->SetParent(nullptr);
  // The screen has been 800 by 600 all along, so the new fit must come from the move to the top
  // and not from a change of resolution.
  Frame();
  EXPECT_EQ(root->GetRootSize(), (engine::Vector2{800, 600}));

  engine::Object::DestroyImmediate(go);
  engine::Object::DestroyImmediate(holder);
  engine::Screen::SetResolution(width, height);
}

}  // namespace
}  // namespace kestrel::ui
