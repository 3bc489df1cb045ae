// The notice feed: lines by order, scrolling when full and the removal timers.

#include <gtest/gtest.h>

#include "core/TimerService.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "support/FrameDriver.h"
#include "ui/notice/NoticeFeed.h"

namespace kestrel::ui {
namespace {

// Adds notices to a feed of three lines and checks which texts stand where, which line comes next
// and which removal timers are pending. The fixture makes the feed ready by hand with Init, after
// giving it the line prefab it builds its lines from, and calls Release before destroying the
// object. The last test leaves both steps to the feed's own start and destroy. Timers live in a
// shared service, so counts are compared with the number found before.
class NoticeFeedTest : public ::testing::Test {
 protected:
  NoticeFeedTest() {
    driver.NewPlayer();
    prefab = engine::GameObject::Create("line");
    engine::Ref<NoticeFeedLine> line = prefab->AddComponent<NoticeFeedLine>();
    line->text = prefab->AddComponent<engine::Text>();
    feedObject = engine::GameObject::Create("feed");
    feed = feedObject->AddComponent<NoticeFeed>().get();
    feed->linePrefab = prefab;
    feed->Init();
  }
  ~NoticeFeedTest() override {
    feed->Release();
    engine::Object::DestroyImmediate(feedObject.get());
    engine::Object::DestroyImmediate(prefab.get());
  }
  std::string Shown(int i) const { return feed->lines[static_cast<size_t>(i)]->shown; }
  bool Active(int i) const { return feed->lines[static_cast<size_t>(i)]->gameObject()->activeSelf(); }

  kestrel::testing::FrameDriver driver;
  engine::Ref<engine::GameObject> prefab;
  engine::Ref<engine::GameObject> feedObject;
  // A plain pointer into feedObject, which owns the component; it must not be used once that
  // object is destroyed.
  NoticeFeed* feed = nullptr;
};

TEST_F(NoticeFeedTest, AFourthNoticeScrollsOutTheFirstAndCancelsItsTimer) {
  ASSERT_EQ(feed->lines.size(), 3u);
  EXPECT_FALSE(Active(0));
  const int before = TimerService::GetInstance().PendingCount();
  feed->Add("one", 1);
  // The oldest timer is at the front. Its id is kept now, because the fourth notice removes it
  // from the list.
  const int32_t firstTimer = feed->timerIds.front();
  feed->Add("two", 2);
  feed->Add("three", 2);
  feed->Add("four", 2);
  EXPECT_EQ(Shown(0), "two");
  EXPECT_EQ(Shown(1), "three");
  EXPECT_EQ(Shown(2), "four");
  // The index equals the number of lines, which means full: a further notice has to move the
  // others up.
  EXPECT_EQ(feed->nextLine, 3);
  EXPECT_FALSE(TimerService::GetInstance().Contains(firstTimer));
  // Four notices started four timers and scrolling out the first cancelled one, so three remain.
  EXPECT_EQ(TimerService::GetInstance().PendingCount(), before + 3);
  EXPECT_EQ(feed->lines[2]->text->color(), feed->lines[2]->otherTextColor);
}

TEST_F(NoticeFeedTest, AnEmptyNoticeTakesAHiddenLine) {
  feed->Add("", 1);
  feed->Add("shown", 1);
  EXPECT_FALSE(Active(0));
  EXPECT_TRUE(Active(1));
  EXPECT_EQ(feed->nextLine, 2);
  EXPECT_EQ(feed->lines[1]->text->color(), feed->lines[1]->kindOneTextColor);
  // The destructor calls Release again after this, so a second call on an emptied feed has to be
  // harmless.
  feed->Release();
  EXPECT_TRUE(feed->timerIds.empty());
  EXPECT_TRUE(feed->lines.empty());
}

// A feed placed in a scene is made ready by its start, once (a feed made ready by hand keeps its lines),
// and its destroy cancels the removals still pending.
TEST(NoticeFeedScene, ItsStartMakesTheLinesOnceAndItsDestroyCancelsTheTimers) {
  kestrel::testing::FrameDriver driver;
  driver.NewPlayer();
  engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("line");
  prefab->AddComponent<NoticeFeedLine>();
  engine::Ref<engine::GameObject> feedObject = engine::GameObject::Create("scene feed");
  // Kept inactive while the line count and the prefab are set, since the start reads both.
  feedObject->SetActive(false);
  NoticeFeed* feed = feedObject->AddComponent<NoticeFeed>().get();
  feed->lineCount = 2;
  feed->linePrefab = prefab;
  feedObject->SetActive(true);
  EXPECT_TRUE(feed->lines.empty()) << "nothing before its start";
  driver.Frame();
  ASSERT_EQ(feed->lines.size(), 2u);
  // Init by hand after the start must leave the two lines as they are; a second run would make
  // four.
  feed->Init();
  EXPECT_EQ(feed->lines.size(), 2u) << "ready already: not twice";
  const int before = TimerService::GetInstance().PendingCount();
  feed->Add("late", 1);
  const int32_t timer = feed->timerIds.front();
  EXPECT_EQ(TimerService::GetInstance().PendingCount(), before + 1);
  // Destroyed without Release, so the feed itself has to cancel the timer that would otherwise
  // fire later.
  engine::Object::DestroyImmediate(feedObject.get());
  EXPECT_FALSE(TimerService::GetInstance().Contains(timer)) << "no removal runs on a feed that is gone";
  engine::Object::DestroyImmediate(prefab.get());
}

}  // namespace
}  // namespace kestrel::ui
