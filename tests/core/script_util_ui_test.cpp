/*
 * Drives scroll positioning and text fitting through a real frame loop. The scroll helpers called
 * from the tests queue their work: a call changes nothing until the manual clock is advanced and
 * the player ticks once, which is why the tests repeat that pair of steps before checking. The
 * fixture's list has round sizes, so expected positions can be worked out by hand: 400 of content
 * in a view of 100 leaves 300 to scroll, with a normalized y of 1 at the top and 0 at the bottom.
 * Bad arguments are checked by counting logged errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/GameObjectSingleton.h"
#include "core/ScriptUtil.h"
#include "core/ScrollViewUtil.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::RectTransform;
using engine::Vector2;

// A 100x100 view over a 100x400 column of four 100-high items, scrolled to the top.
class ScrollFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    view = GameObject::Create("list");
    scroll = view->AddComponent<engine::ScrollRect>();
    RectTransform::Of(view)->SetSizeDelta({100, 100});
    auto content = GameObject::Create("content");
    content->transform()->SetParent(view->transform(), false);
    auto c = RectTransform::Of(content);
    // The pivot is on the top edge, so an anchored y of 50, half the view's height, puts the
    // content's top at the view's top. Raising y scrolls down.
    c->SetPivot({0.5f, 1.0f});
    c->SetSizeDelta({100, 400});
    c->SetAnchoredPosition({0, 50});
    scroll->content = c;
    for (int k = 0; k < 4; ++k) {
      items[k] = GameObject::Create("item");
      items[k]->transform()->SetParent(content->transform(), false);
      auto r = RectTransform::Of(items[k]);
      r->SetSizeDelta({100, 100});
      // Item positions are measured from the content's middle: item 0 at 150 reaches up to 200,
      // the content's top, and item 3 at -150 reaches down to its bottom.
      r->SetAnchoredPosition({0, 150.0f - 100.0f * k});
    }
    ASSERT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f);
  }
  // Must stay declared before the player, whose initializer takes this clock; members are
  // initialized in declaration order.
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  Ref<GameObject> view;
  Ref<engine::ScrollRect> scroll;
  Ref<GameObject> items[4];
};

TEST_F(ScrollFixture, ScrollPositionIsSetOnTheNextFrame) {
  ScriptUtil::SetScrollPositionNextFrame(view, {0, 0.25f});
  // The request has been queued, but no frame has run yet.
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f);
  clock->AdvanceSeconds(0.02);
  player.Tick();
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.25f);
  // The delayed work runs on a shared host component, which exists once a request has been made.
  EXPECT_TRUE(ComponentSingleton<ScrollViewHost>::Exists());
}

TEST_F(ScrollFixture, ScrollToChildMovesTheLeastToShowIt) {
  // Item 2 sits 100..200 below the view: the content rises by 200 of 300.
  ScriptUtil::ScrollToChildNextFrame(view, items[2], 0);
  clock->AdvanceSeconds(0.02);
  player.Tick();
  // Scrolled down by 200 of 300, so the normalized y is 1 - 200 / 300.
  EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f / 3.0f, 1e-5);

  // The cases build on one another: each starts from the position the one before it left, so their
  // order matters. For item 1 with margin 50, the top lies 100 down, the scroll offset is 100 - 50
  // = 50, and 1 - 50 / 300 is 5/6.
  struct Case {
    int item;
    float margin;
    float expected;
  } cases[] = {
      {2, 0, 1.0f / 3.0f},    // already in view: stays
      {0, 0, 1.0f},           // above: back to the top
      {3, 0, 0.0f},           // the last one: the bottom
      {1, 50, 5.0f / 6.0f},   // from the bottom: its top edge kept 50 inside the view's
      {1, 200, 1.0f},         // larger than the view with its margin: its top, clamped
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ScrollViewUtil::PositionShowing(*scroll, *RectTransform::Of(items[c.item]), c.margin).y, c.expected,
                1e-5)
        << "item " << c.item << " margin " << c.margin;
    // Applies the result, so the next case starts from here.
    scroll->SetNormalizedPosition(ScrollViewUtil::PositionShowing(*scroll, *RectTransform::Of(items[c.item]), c.margin));
  }
}

TEST_F(ScrollFixture, ObjectsGoneBeforeTheNextFrameAreLeftAlone) {
  testing::LogCapture log;
  ScriptUtil::ScrollToChildNextFrame(view, items[3], 0);
  // The item disappears between the request and the frame that would use it, so the helper has to
  // check again when it runs.
  engine::Object::DestroyImmediate(items[3]);
  ScriptUtil::SetScrollPositionNextFrame(items[0], {0, 0});  // no scroll rect
  ScriptUtil::SetScrollPositionNextFrame(nullptr, {0, 0});
  clock->AdvanceSeconds(0.02);
  player.Tick();
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f);
  // Three requests, two errors: one of them ends quietly.
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();
}

TEST_F(ScrollFixture, EndOfFramePositioningLetsTheLaterCallWin) {
  ScriptUtil::ScrollToPosition(view, 0.25f);
  // Both requests are pending for the same frame end, and the second must overwrite the first.
  ScriptUtil::ScrollToPosition(view, 0.75f);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f) << "nothing before the frame ends";
  clock->AdvanceSeconds(0.02);
  player.Tick();
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.75f);
}

// Here the content's anchored y is set directly, as the distance from the content's top to the
// item's top less the offset. For item 2 with offset 30 that is 200 - 30 = 170. The view's height
// plays no part in the number.
TEST_F(ScrollFixture, ScrollToItemPutsTheItemsTopEdgeBelowTheContentTopLessTheOffset) {
  auto content = scroll->content;
  struct Case {
    int item;
    float offset;
    float anchoredY;
  } cases[] = {
      {0, 0, 0},      // the top item: the content's anchored y is 0
      {2, 0, 200},    // two items of 100 above it
      {2, 30, 170},   // 30 of space left above the item
  };
  for (const Case& c : cases) {
    // Starts each case from the same place, with an x that differs from 0 so that a lost x would
    // show.
    content->SetAnchoredPosition({7, 50});
    ScriptUtil::ScrollToItem(view, items[c.item]->transform(), c.offset);
    clock->AdvanceSeconds(0.02);
    player.Tick();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, c.anchoredY) << "item " << c.item << " offset " << c.offset;
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 7) << "x is kept";
  }

  ScriptUtil::ScrollToItem(view, items[1]->transform(), 0);
  ScriptUtil::ScrollToItem(view, items[3]->transform(), 0);
  clock->AdvanceSeconds(0.02);
  player.Tick();
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 300) << "the later call wins";
}

TEST_F(ScrollFixture, ScrollToItemOfAnEmptyContentStillSetsTheAnchoredPosition) {
  auto content = scroll->content;
  content->SetSizeDelta({100, 0});  // the items now sit about its middle: item 3's top is 100 down
  ScriptUtil::ScrollToItem(view, items[3]->transform(), 0);
  clock->AdvanceSeconds(0.02);
  player.Tick();
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 100);
  // With a height of 0 there is no scroll range to divide by, and the normalized position must
  // still be a number.
  EXPECT_FALSE(std::isnan(scroll->normalizedPosition().y));
}

TEST_F(ScrollFixture, EndOfFramePositioningWithSomethingMissingIsLoggedAndSkipped) {
  testing::LogCapture log;
  auto bare = GameObject::Create("bare");  // a transform without a rect
  ScriptUtil::ScrollToItem(view, bare->transform(), 0);
  ScriptUtil::ScrollToItem(view, nullptr, 0);
  ScriptUtil::ScrollToItem(items[0], items[1]->transform(), 0);  // no scroll rect
  ScriptUtil::ScrollToPosition(nullptr, 0);
  auto other = GameObject::Create("other");
  other->AddComponent<engine::ScrollRect>();  // without content
  ScriptUtil::ScrollToItem(other, items[1]->transform(), 0);
  auto gone = GameObject::Create("gone");
  gone->AddComponent<engine::ScrollRect>();
  ScriptUtil::ScrollToPosition(gone, 0.5f);
  // The request was valid when made, so the check has to be repeated at the end of the frame.
  engine::Object::DestroyImmediate(gone);  // gone before the frame ends
  clock->AdvanceSeconds(0.02);
  player.Tick();
  // One error for each of the six calls, including the one whose object was destroyed in the
  // meantime.
  EXPECT_EQ(log.Errors(), 6u) << log.Dump();
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition().y, 50) << "nothing moved";
}

TEST(ScriptUtilUiTest, FitToTextSizesTheRectToThePreferredSize) {
  engine::Player player{std::make_shared<engine::ManualClock>()};
  auto go = GameObject::Create("label");
  auto text = go->AddComponent<engine::Text>();
  text->fontSize = 20;
  text->SetText("abcd\nef");
  Vector2 size = ScriptUtil::FitToText(go);
  // The longer line has four characters at 10 each for font size 20, and two lines of 20 make the
  // height. The returned size and the rect must agree.
  EXPECT_FLOAT_EQ(size.x, 40.0f);
  EXPECT_FLOAT_EQ(size.y, 40.0f);
  EXPECT_FLOAT_EQ(RectTransform::Of(go)->rect().width, 40.0f);
  EXPECT_FLOAT_EQ(RectTransform::Of(go)->rect().height, 40.0f);

  // Capturing starts after the successful call, so the one error belongs to the object without a
  // text, which yields a size of 0.
  testing::LogCapture log;
  EXPECT_FLOAT_EQ(ScriptUtil::FitToText(GameObject::Create("plain")).x, 0.0f);
  EXPECT_EQ(log.Errors(), 1u);
}

}  // namespace
}  // namespace kestrel
