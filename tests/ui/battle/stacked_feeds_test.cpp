// The stacked row feeds: gained items cut into batches with their total,
// colours, expiry, trimming and scrolling, pooled rows; the stage hints by
// side and session flag in the hint feed; floating texts sorted by delay.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "config/ConfigTables.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "engine/Time.h"
#include "support/LogCapture.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/FloatingTextList.h"
#include "ui/battle/ItemGainFeed.h"
#include "ui/battle/StageNoticeView.h"
#include "ui/panels/hints/HintPool.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::HudChild;
using config::ScoreRecord;

// Builds a parentless row with one Text child per given path, so the feeds can find their labels
// by the same paths as in a real prefab.
engine::Ref<engine::GameObject> RowPrefab(const std::string& name, std::initializer_list<const char*> texts) {
  auto row = HudChild(nullptr, name);
  for (const char* t : texts) HudChild(row, t)->AddComponent<engine::Text>();
  return row;
}

// Drives an ItemGainFeed directly, without a view around it. The feed is also set as the static
// instance, which is how OnItemsMessage reaches it.
class ItemFeed : public BattleHudTest {
 protected:
  ItemFeed() {
    // The prefabs of one test's scene go with it: made again for each.
    kestrel::testing::HudAssets()->assets[std::string(ItemGainFeed::kPrefabPrefix) + "Row"] =
        engine::Ref<engine::Object>(RowPrefab("Row", {ItemGainFeed::kNamePath, ItemGainFeed::kCountPath}).get());
    std::vector<config::ConfigRow64> rows;
    for (int id = 1; id <= 9; ++id) {
      config::ConfigRow64 r;
      r.SetId(id);
      r.SetNameTextId(20001);
      r.SetColumn8(id >= 7 ? 1 : 0);  // 7 to 9 are secondary items
      r.SetPrefabName("Row");
      rows.push_back(r);
    }
    auto table = std::make_shared<config::ConfigTable64>();
    table->SetRows(rows);
    // The table is global, so the previous one is kept for the destructor to restore.
    saved = config::ConfigTables::GetConfigTable64();
    config::ConfigTables::SetConfigTable64(table);
    total = HudChild(canvas, "Total")->AddComponent<engine::Text>();
    feed = std::make_unique<ItemGainFeed>(engine::RectTransform::Of(HudChild(canvas, "Feed")), total);
    ItemGainFeed::SetInstance(feed.get());
  }
  ~ItemFeed() override {
    // The instance pointer is cleared before the feed is disposed and freed, so a message cannot
    // reach a feed that is going away.
    ItemGainFeed::SetInstance(nullptr);
    feed->Dispose();
    config::ConfigTables::SetConfigTable64(saved);
  }
  // Row 0 of an entry is the batch's main item and the later rows are its secondary ones.
  std::string CountText(const FeedEntry* e, size_t row) const {
    return e->rows()[row]->transform()->Find(ItemGainFeed::kCountPath)->gameObject()->GetComponent<engine::Text>()->text();
  }
  engine::Color CountColour(const FeedEntry* e, size_t row) const {
    return e->rows()[row]->transform()->Find(ItemGainFeed::kCountPath)->gameObject()->GetComponent<engine::Text>()->color();
  }
  // Engine time moves first and the feed then gets the same number of seconds, which keeps the two
  // in step. The feed has no other caller for Update here.
  void Tick(double seconds = 0.1) {
    Frame(seconds);
    feed->Update(static_cast<float>(seconds));
  }
  std::shared_ptr<config::ConfigTable64> saved;
  engine::Ref<engine::Text> total;
  std::unique_ptr<ItemGainFeed> feed;
};

TEST_F(ItemFeed, SixMainItemsMakeFourEntriesFromTheLastAndTheirTotal) {
  // Entries are taken from the back: 6, 5, 4 and 3 are shown and 2 and 1 are left out, so the
  // total is 6 + 5 + 4 + 3 = 18.
  const std::vector<ScoreRecord> items{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
  ItemGainFeed::OnItemsMessage(items);
  ASSERT_EQ(feed->entries().size(), 4u);
  EXPECT_EQ(CountText(feed->entries()[0], 0), "+6") << "the last item first";
  EXPECT_EQ(CountText(feed->entries()[3], 0), "+3");
  EXPECT_EQ(total->text(), "+18") << "only the four shown are summed";
  EXPECT_TRUE(total->gameObject()->activeSelf());
  EXPECT_EQ(feed->entries()[1]->FirstRowPosition().y, -50) << "entries stack downward";
  Tick(1.1);
  EXPECT_FALSE(total->gameObject()->activeSelf()) << "the total shows for one second";
}

TEST_F(ItemFeed, BatchesEndAtMainItemsAndUnknownIdsAreSkippedWithALog) {
  kestrel::testing::LogCapture log;
  // 8 before the first main item forms no batch; 99 has no row.
  ItemGainFeed::OnItemsMessage(std::vector<ScoreRecord>{{8, 1}, {1, 0}, {7, 2}, {99, 5}, {9, 3}});
  EXPECT_EQ(log.Count(engine::LogType::Error, "no score event 99"), 1u);
  ASSERT_EQ(feed->entries().size(), 1u);
  const FeedEntry* e = feed->entries()[0];
  // The three rows are 1, 7 and 9: item 1 is the main one and opens the batch, 7 and 9 join it,
  // and 99 is skipped with a log because the table lacks it.
  ASSERT_EQ(e->rows().size(), 3u);
  EXPECT_EQ(CountText(e, 0), "0");
  EXPECT_EQ(CountColour(e, 0), (engine::Color{1, 0, 0, 1})) << "a main item of 0 is red";
  EXPECT_EQ(CountText(e, 1), "+2") << "then the secondary items in the report's order";
  EXPECT_EQ(CountText(e, 2), "+3");
  EXPECT_EQ(CountColour(e, 1), engine::Color::white());
  EXPECT_EQ(total->text(), "+6");

  // The label keeps its old text because a total of 0 is not written at all, rather than shown as
  // "0".
  ItemGainFeed::OnItemsMessage(std::vector<ScoreRecord>{{1, 0}});
  EXPECT_EQ(total->text(), "+6") << "a total of 0 shows no label";
}

TEST_F(ItemFeed, EntriesExpireTrimAndScrollUpWithPooledRows) {
  // Adds three batches straight to the feed, past the message path and its total, to fill it to
  // the three entries it keeps after an update.
  for (int i = 1; i <= 3; ++i) feed->AddBatch(std::vector<ScoreRecord>{{i, i}});
  const FeedEntry* first = feed->entries()[0];
  Tick();
  EXPECT_EQ(first->rows()[0]->transform()->localScale().x, 1);
  // The fourth batch is accepted at once; the oldest entry is dropped by the next update. The
  // others then have to move up, so the feed is no longer settled.
  feed->AddBatch(std::vector<ScoreRecord>{{4, 4}});
  Tick();
  ASSERT_EQ(feed->entries().size(), 3u) << "the oldest of four goes";
  EXPECT_FALSE(feed->settled());
  const FeedEntry* top = feed->entries()[0];
  const float before = top->FirstRowPosition().y;
  Tick(0.1);
  EXPECT_NEAR(top->FirstRowPosition().y, before * 0.5f, 1e-3) << "half of the way at 5 per second over 0.1 s";
  // Closing half the remaining distance per tick would not reach 0 in twenty ticks, so the exact 0
  // below means the feed snaps to its target once it is close enough.
  for (int i = 0; i < 20; ++i) Tick(0.1);
  EXPECT_TRUE(feed->settled());
  EXPECT_EQ(top->FirstRowPosition().y, 0);

  Tick(2.4);
  Tick(0.1);  // the newest has lived 4.6 s
  // Expiry has two stages: the rows are first scaled to 0 while their entries are still listed,
  // and some ticks later the entries themselves are removed.
  for (const FeedEntry* e : feed->entries()) EXPECT_EQ(e->rows()[0]->transform()->localScale().x, 0);
  for (int i = 0; i < 8; ++i) Tick(0.1);
  EXPECT_TRUE(feed->entries().empty());
  const size_t made = feed->createdRows();
  feed->AddBatch(std::vector<ScoreRecord>{{1, 1}});
  // The removed rows went back to the pool, so a new batch raises the number of entries but not
  // the number of rows created.
  EXPECT_EQ(feed->createdRows(), made) << "rows come back from the pool";
  feed->SetEnabled(false);
  feed->AddBatch(std::vector<ScoreRecord>{{1, 1}});
  EXPECT_EQ(feed->entries().size(), 1u) << "a disabled feed takes no batches";
}

// ---- stage hints

struct FlagSession final : battle::BattleSession {
  using BattleSession::BattleSession;
  // Starts true. A test flips it and takes a Step, and the view notices the change by asking
  // GetStageFlag again.
  bool flag = true;
  bool GetStageFlag() const override { return flag; }
};

// Opens the stage notice view over a session whose flag the tests control. What is shown is judged
// by row count and elapsed time, since the hint rows share one text.
class StageNotices : public BattleHudTest {
 protected:
  StageNotices() {
    RegisterBattleHudViews();
    // The prefab is registered under the pool's folder plus the row name, the path built from the
    // name that each hint row carries.
    kestrel::testing::HudAssets()->assets[std::string(HintPresenterPool::kPrefabFolder) + kRowPrefab] =
        engine::Ref<engine::Object>(RowPrefab(kRowPrefab, {HintFeed::kText}).get());
    saved = config::ConfigTables::GetHintTable();
    std::vector<config::HintRow> rows;
    // Ten ids with the same text and prefab cover the hints these tests trigger, such as 604 and
    // 605.
    for (int id = 600; id <= 609; ++id) {
      config::HintRow r;
      r.SetId(id);
      r.SetTextId(20001);
      r.SetPrefabName(kRowPrefab);
      rows.push_back(r);
    }
    auto table = std::make_shared<config::HintTable>();
    table->SetRows(rows);
    config::ConfigTables::SetHintTable(table);
    session = new FlagSession(&context());
    // Ownership passes to ActiveBattle here. The member session, the context and the manager keep
    // plain pointers to the same object, so none of them may delete it.
    battle::ActiveBattle::SetSession(std::unique_ptr<battle::BattleSession>(session));
    // The context and the battle manager are pointed at the new session before the view opens, so
    // the view does not start on the earlier one.
    context().SetSession(session);
    battle::BattleManager::GetInstance()->SetSession(session);
    kestrel::testing::OpenViewById<StageNoticeView>(13, 0, std::any());
    view = vm.GetView<StageNoticeView>();
  }
  ~StageNotices() override {
    vm.CloseAll();
    config::ConfigTables::SetHintTable(saved);
    info().SetSide(0);
  }
  static constexpr const char* kRowPrefab = "hint_feed_line";
  /// The rows shown now; 0 with nothing shown.
  size_t Rows() {
    const auto& groups = view->feed()->activeGroups();
    // Counts the newest group only. A show replaces the one before it, so there is normally one
    // group at most.
    return groups.empty() ? 0 : groups.back()->instances().size();
  }
  /// How long what is shown has been up: a new show starts again from 0.
  float Shown() {
    const auto& groups = view->feed()->activeGroups();
    // Returns -1 when nothing is shown, which cannot be mistaken for a show that has just started
    // at 0.
    return groups.empty() ? -1 : groups.back()->elapsed();
  }
  std::shared_ptr<config::HintTable> saved;
  FlagSession* session = nullptr;
  ViewManager& vm = ViewManager::GetInstance();
  StageNoticeView* view = nullptr;
};

TEST_F(StageNotices, TheFirstStageShowsTwoRowsForEitherSide) {
  ASSERT_TRUE(view->feed()->content()) << "the shipped prefab's feed has its content child";
  // Side 2 goes first so that side 1's show has something to replace; one active group afterwards
  // proves that the old one went.
  for (int side : {2, 1}) {
    info().SetSide(side);
    view->OnStageChanged(std::nullopt, 1);
    EXPECT_EQ(view->feed()->activeGroups().size(), 1u) << "a show replaces what was shown; side " << side;
    EXPECT_EQ(Rows(), 2u) << side;
    // Lets the show age, so that the elapsed time read after the loop is above 0 and a restart
    // could be told from no change.
    Step();
  }
  const float up = Shown();
  ASSERT_GT(up, 0);
  // No Step lies between the two readings, so an equal elapsed time means the same show is still
  // up.
  view->OnStageChanged(2, 3);
  EXPECT_EQ(Shown(), up) << "stage 2 to 3 shows nothing";
}

TEST_F(StageNotices, SideOneFollowsTheSessionFlagFromTheSecondStage) {
  info().SetSide(1);
  context().SetStage(1);
  // Changes the stage through the context instead of calling the view, so this also covers the
  // view's own subscription. From here side 1 is watched for flag changes.
  context().SetStage(2);
  ASSERT_EQ(view->watchSide(), 1);
  EXPECT_EQ(Rows(), 2u) << "604 and 605";
  Step();
  const float up = Shown();
  Step();
  EXPECT_GT(Shown(), up) << "an unchanged flag shows nothing";
  // The flag begins as true, so false must come first for both passes to be real changes: false
  // shows three rows, true goes back to two.
  for (bool flag : {false, true}) {
    session->flag = flag;
    Step();
    EXPECT_EQ(Rows(), flag ? 2u : 3u);
  }
  view->DisableFeed();
  // With the feed enabled this change would show three rows. Disabled, it clears what was up and
  // adds nothing.
  session->flag = false;
  Step();
  EXPECT_EQ(Rows(), 0u) << "a disabled feed only clears";
}

// ---- floating texts

TEST_F(BattleHudTest, FloatingTextsSortByDelayAndStackFromTheRise) {
  auto holder = HudChild(canvas, "Floating");
  auto list = holder->AddComponent<FloatingTextList>();
  list->Awake();
  list->templateObject = HudChild(holder, "Text");
  list->templateObject->AddComponent<engine::Text>();
  list->templateObject->SetActive(false);
  // Added out of order on purpose: the list must sort by delay, giving first, middle, late at
  // indexes 0, 1 and 2.
  list->Add("late", engine::Color::white(), 1.0f);
  list->Add("first", engine::Color::white(), 0.0f);
  list->Add("middle", engine::Color::white(), 0.5f);
  ASSERT_EQ(list->active().size(), 3u);
  EXPECT_EQ(list->active()[0].text->text(), "first");
  EXPECT_EQ(list->active()[2].text->text(), "late");
  Frame(0.5);
  list->Update();
  auto y = [&](size_t i) { return list->active()[i].rect->transform()->localPosition().y; };
  // Height runs against the index: the last item has the longest delay and sits at the bottom, and
  // those with shorter delays are stacked above it.
  EXPECT_LT(y(2), y(1)) << "the one with the longest delay is drawn lowest";
  EXPECT_LT(y(1), y(0));
  EXPECT_EQ(y(1), 1) << "stacked by the rounded scale above the one below";
  // With the earlier 0.5 s this makes 4.6 s, enough for all three to finish, even the one delayed
  // by 1 s. They move to the pool instead of being destroyed.
  Frame(4.1);
  list->Update();
  EXPECT_TRUE(list->active().empty());
  EXPECT_EQ(list->pooled(), 3u);
  list->Add("again", engine::Color::white(), 0);
  EXPECT_EQ(list->createdCount(), 3) << "a pooled item is reused";
  // A reused item must have its rise set back to 0, or the new text would start at the height
  // where the old one ended.
  EXPECT_EQ(list->active()[0].rise, 0);
  // Disabling stops new texts but leaves the active one in the list, so the count stays at 1.
  list->SetEnabled(false);
  list->Add("ignored", engine::Color::white(), 0);
  EXPECT_EQ(list->active().size(), 1u) << "disabled: nothing";
}

}  // namespace
}  // namespace kestrel::ui::testing
