// The rating bar: the first segments in the active colour, applied once a
// frame after a change.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "support/FrameDriver.h"
#include "util/SegmentBar.h"

namespace kestrel::util {
namespace {

TEST(SegmentBarTest, TheFirstSegmentsAreOnAndACountBeyondThemLightsAll) {
  kestrel::testing::FrameDriver frames;
  frames.NewPlayer();
  auto bar = engine::GameObject::Create("bar");
  for (int i = 0; i < 3; ++i) {
    auto segment = engine::GameObject::Create(std::to_string(i));
    segment->transform()->SetParent(bar->transform(), false);
    segment->AddComponent<engine::Image>();
  }
  // The children are parented before the component is added, because graphics() is read straight
  // after with no frame in between.
  auto segments = bar->AddComponent<SegmentBar>();
  ASSERT_EQ(segments->graphics().size(), 3u);
  segments->SetActiveCount(7);
  frames.Frame();
  for (const auto& g : segments->graphics()) EXPECT_EQ(g->color().g, 1.0f);
  segments->SetActiveCount(1);
  // Red has no green, so the pending redraw has to paint over it: segment 0 returns to green 1.0,
  // while segment 2, beyond the count of 1, shows 0.2.
  segments->graphics()[0]->SetColor(engine::Color::red());
  frames.Frame();
  EXPECT_EQ(segments->graphics()[0]->color().g, 1.0f);
  EXPECT_EQ(segments->graphics()[2]->color().g, 0.2f);
  // No count was set since the last frame, so nothing is pending and this red has to stay.
  segments->graphics()[0]->SetColor(engine::Color::red());
  frames.Frame();
  EXPECT_EQ(segments->graphics()[0]->color().r, 1.0f) << "unchanged count: not redrawn";
  engine::Object::DestroyImmediate(bar.get());
}

}  // namespace
}  // namespace kestrel::util
