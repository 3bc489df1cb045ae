// The hint feed over a view's content child, on the sample rows 601 to 606
// (602 and 603 with a path of their own, the others sharing one) and the
// fixture's prefabs.

#include <gtest/gtest.h>

#include "HintFixture.h"
#include "support/LogCapture.h"
#include "ui/panels/hints/HintFeed.h"

namespace kestrel::ui::testing {
namespace {

// The content child is made before the feed, because the feed gets just the root and puts its
// ready-made instances under that child while it is constructed.
class HintFeedTest : public HintTest {
 protected:
  HintFeedTest() {
    auto root = Child("Feed");
    content = Child(HintFeed::kContent, root)->transform();
    feed = std::make_unique<HintFeed>(root->transform());
    feed->SetEnabled(true);
  }
  // Gathers instances group by group, so the order follows the active groups and then the order
  // within each.
  std::vector<engine::Ref<engine::GameObject>> Shown() const {
    std::vector<engine::Ref<engine::GameObject>> all;
    for (HintFeedGroup* g : feed->activeGroups()) all.insert(all.end(), g->instances().begin(), g->instances().end());
    return all;
  }
  static std::string TextOf(const engine::Ref<engine::GameObject>& go) {
    return go->transform()->Find(HintFeed::kText)->gameObject()->GetComponent<engine::Text>()->text();
  }

  engine::Ref<engine::Transform> content;
  std::unique_ptr<HintFeed> feed;
};

TEST_F(HintFeedTest, AWarmFeedReusesItsInstancesAndGroups) {
  EXPECT_EQ(feed->IdleInstances("hint_feed_line"), 7u) << "601, 604 and 605 twice each, 606 once";
  EXPECT_EQ(feed->IdleInstances("hint_feed_kill"), 1u);
  // Seven lines, plus one instance each for 602 and 603, which have paths of their own.
  EXPECT_EQ(content->childCount(), 9);
  feed->Show({602, 603});
  std::vector<engine::Ref<engine::GameObject>> first = Shown();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(TextOf(first[0]) + "/" + TextOf(first[1]), "Kill/Double");
  // Lines run downwards in steps of 50, so the second one sits at -50.
  EXPECT_EQ(first[1]->transform()->localPosition().y, -50);
  EXPECT_EQ(first[0]->transform()->localScale(), engine::Vector3(1, 1, 1));
  feed->Show({602, 603});
  std::vector<engine::Ref<engine::GameObject>> second = Shown();
  ASSERT_EQ(second.size(), 2u);
  for (const auto& go : second) {
    EXPECT_TRUE(go == first[0] || go == first[1]) << "the second show recycled and reused the same two";
  }
  EXPECT_EQ(content->childCount(), 9) << "nothing created";
  // A new show replaces the group on screen instead of adding another below it.
  EXPECT_EQ(feed->activeGroups().size(), 1u);
  EXPECT_EQ(feed->IdleGroups(), 0u) << "the one group went back to the pool and came out again";

  feed->Show({601, 604});
  // The registry is keyed by prefab path, and 601 and 604 share one, so a single entry holds both
  // instances.
  EXPECT_EQ(feed->activeGroups()[0]->registry().at("hint_feed_line").size(), 2u) << "two under one path";

  feed->Show({501});  // a path no pre-warm made
  EXPECT_EQ(content->childCount(), 10);
  engine::Ref<engine::GameObject> made = Shown()[0];
  EXPECT_EQ(made->name(), "hint_small");
  feed->Clear();
  EXPECT_EQ(feed->IdleInstances("hint_small"), 1u) << "found again under its path";
  EXPECT_EQ(made->transform()->localScale(), engine::Vector3(0, 0, 0)) << "idle instances are hidden by scale";
  EXPECT_TRUE(made->activeSelf());
}

TEST_F(HintFeedTest, DisabledEmptyAndUnknownShows) {
  feed->Show({601});
  // An empty list returns before anything is cleared, unlike a show on a disabled feed, which
  // clears first.
  feed->Show({});
  EXPECT_EQ(Shown().size(), 1u) << "an empty list keeps what is shown";
  feed->SetEnabled(false);
  feed->Show({601});
  EXPECT_TRUE(Shown().empty()) << "disabled: cleared, nothing shown";
  feed->SetEnabled(true);
  kestrel::testing::LogCapture log;
  // The bad id comes first to show that the ids after it are still handled.
  feed->Show({999, 601});
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_EQ(log.Errors(), 1u) << "the id without a row is skipped with a log";
  feed->Clear();
  feed->Tick(0.1f);
  EXPECT_EQ(feed->slideCurrent(), engine::Vector3()) << "an empty feed resets the slide";
}

TEST_F(HintFeedTest, GroupsHideAtTheEndOfTheirDurationAndGoBackToThePool) {
  feed->Show({601, 604});
  HintFeedGroup* top = feed->activeGroups()[0];
  top->SetDuration(1);
  struct Step {
    float dt;
    int state;
  } steps[] = {{0.1f, 1}, {0.3f, 1}, {0.2f, 1}, {0.1f, 2}, {0.4f, 2}, {0.1f, 3}, {0.1f, 4}};  // tested before elapsed grows
  // A tick judges the time left by the ticks before it. The 0.2 step sees 0.4 and stays in state
  // 1, and the next sees 0.6 and enters 2. The 0.4 step sees 0.7, and the one after it sees 1.1,
  // past the duration of 1, and enters 3.
  for (const Step& s : steps) {
    top->Tick(s.dt);
    EXPECT_EQ(top->state(), s.state) << "elapsed " << top->elapsed();
  }
  // True means finished here, the reverse of a hint entity's Update, which returns false when
  // done.
  EXPECT_TRUE(top->Tick(0.1f)) << "finished";

  feed->Show({601});
  HintFeedGroup* group = feed->activeGroups()[0];
  group->SetDuration(0.2f);
  feed->Tick(0.1f);
  // States advance tick by tick, so the loop runs well past the 0.2 s to let the group pass
  // through its closing states.
  for (int i = 0; i < 10; ++i) feed->Tick(0.1f);
  EXPECT_TRUE(feed->activeGroups().empty()) << "it ended and went back";
  EXPECT_EQ(feed->IdleGroups(), 1u);
  feed->Dispose();
  EXPECT_EQ(feed->IdleInstances("hint_feed_line"), 0u);
}

}  // namespace
}  // namespace kestrel::ui::testing
