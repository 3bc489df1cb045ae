// The round result view in a fixture battle: titles and reasons by outcome,
// key and mode, the icons, and the round's awards two seconds after opening.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "config/ConfigTables.h"
#include "config/tables/presentation_tables.gen.h"
#include "ui/battle/RoundResultView.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui::testing {
namespace {

using View = RoundResultView;

// Replaces the language texts, the award table and the registry source with small known ones, so
// that the expected strings can be read off the constructor.
class RoundResults : public BattleHudTest {
 protected:
  RoundResults() {
    LanguageManager& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    // The {0} in the two title texts is filled with the round number, so round 3 won gives "Round
    // 3 won". Text 20001 is the name shared by all the award rows.
    EXPECT_TRUE(lm.ParseLanguageFile(
        R"({"texts": {"1": "English", "52000": "Round {0} won", "52001": "Round {0} lost", "52002": "Held", "52003": "Taken", "20001": "Kill"}})"));
    lm.SelectInitialLanguage(1);
    std::vector<config::ConfigRow64> rows;
    for (int id = 1; id <= 7; ++id) {
      config::ConfigRow64 r;
      r.SetId(id);
      r.SetNameTextId(20001);
      // Awards 1 to 6 get 0 in this column and award 7 gets 1, which marks it as secondary and
      // keeps it out of the view's award list.
      r.SetColumn8(id == 7 ? 1 : 0);
      rows.push_back(r);
    }
    auto table = std::make_shared<config::ConfigTable64>();
    table->SetRows(rows);
    // The previous table is kept before it is replaced, since the tables are global and the
    // destructor has to put it back.
    saved = config::ConfigTables::GetConfigTable64();
    config::ConfigTables::SetConfigTable64(table);
    // The source returns a pointer into this fixture, so the destructor must clear it before
    // registry is destroyed.
    View::SetRegistrySource([this] { return &registry; });
  }
  ~RoundResults() override {
    vm.CloseAll();
    View::SetRegistrySource(nullptr);
    config::ConfigTables::SetConfigTable64(saved);
  }
  View* Open(const RoundResultData& d) {
    return kestrel::testing::OpenViewById<View>(26, 0, std::any(ViewArgs{d}));
  }
  engine::Ref<engine::Text> AwardText(View* v, int entry, const char* part) {
    return v->GetTransform()->transform()->Find("Award" + std::to_string(entry) + "/" + part)->gameObject()
        ->GetComponent<engine::Text>();
  }
  std::shared_ptr<config::ConfigTable64> saved;
  util::TeamRegistry registry;
  ViewManager& vm = ViewManager::GetInstance();
};

TEST_F(RoundResults, TitlesReasonsAndIconsFollowTheRound) {
  // The first four values are mode, key, won and round number: mode 2, key 1, a win in round 3.
  // The next call uses mode 1, key 4, a loss in round 12, which swaps all four icons.
  View* v = Open({2, 1, true, 3, 0});
  EXPECT_EQ(v->title()->text(), "Round 3 won");
  EXPECT_EQ(v->reason()->text(), "Held") << "key 1 in mode 2";
  const auto shown = [&](int i) { return UIHelper::IsShownByScale(v->GetTransform()->transform()->Find(View::kIconPaths[i])); };
  EXPECT_TRUE(shown(0) && !shown(1) && !shown(2) && shown(3));
  Open({1, 4, false, 12, 0});
  EXPECT_EQ(v->title()->text(), "Round 12 lost");
  EXPECT_EQ(v->reason()->text(), "") << "key 4 is not in the table";
  EXPECT_TRUE(!shown(0) && shown(1) && shown(2) && !shown(3));
  kestrel::testing::LogCapture log;
  // An int in place of RoundResultData is refused with one error, and the title of the earlier
  // show stays as it was.
  kestrel::testing::OpenViewById<View>(26, 0, std::any(ViewArgs{42}));
  EXPECT_EQ(log.Count(engine::LogType::Error, "round result"), 1u);
  EXPECT_EQ(v->title()->text(), "Round 12 lost") << "unchanged";
}

TEST_F(RoundResults, TheLastFourMainAwardsShowTwoSecondsLater) {
  // Read from the back: 6, 5 and 4 fill entries 0 to 2, 7 is skipped as secondary, and 3 takes
  // entry 3. Awards 2 and 1 find no entry left. The -1 checks that a negative amount keeps its own
  // sign and turns red.
  registry.GetRoundAwards() = {{1, 1}, {2, 2}, {3, 3}, {7, 9}, {4, 4}, {5, -1}, {6, 6}};
  View* v = Open({1, 0, true, 1, 0});
  Run(1.5);
  EXPECT_FALSE(v->GetTransform()->transform()->Find("Award0")->gameObject()->activeSelf());
  // The two runs add up to 2.1 s, just past the two-second delay, while the first stopped at 1.5
  // s, before it.
  Run(0.6);
  EXPECT_EQ(AwardText(v, 0, View::kAwardCountPath)->text(), "+6") << "the last first";
  EXPECT_EQ(AwardText(v, 1, View::kAwardCountPath)->text(), "-1");
  EXPECT_EQ(AwardText(v, 1, View::kAwardCountPath)->color(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(AwardText(v, 2, View::kAwardCountPath)->text(), "+4") << "a secondary award is skipped";
  EXPECT_EQ(AwardText(v, 3, View::kAwardCountPath)->text(), "+3");
  EXPECT_EQ(AwardText(v, 0, View::kAwardNamePath)->text(), "Kill");
  EXPECT_TRUE(registry.GetRoundAwards().empty()) << "the award list is cleared after the refresh";
}

// Another screen closing every view (the battle result screen does) before the awards are due: the
// delayed step finds the view gone and leaves the round's awards for the next one.
TEST_F(RoundResults, ClosedBeforeTheAwardsAreDueTheStepDoesNothing) {
  registry.GetRoundAwards() = {{1, 1}, {2, 2}};
  ASSERT_NE(Open({1, 0, true, 1, 0}), nullptr);
  Run(0.5);
  vm.CloseAll();
  ASSERT_EQ(vm.GetView<View>(), nullptr);
  // Total time reaches 2.5 s, so the delayed step comes due with no view open. Both awards must
  // still be there, because a refresh would have cleared the list.
  Run(2.0);
  EXPECT_EQ(registry.GetRoundAwards().size(), 2u);
}

}  // namespace
}  // namespace kestrel::ui::testing
