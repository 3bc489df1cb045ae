// The match summary opened through the view manager: sides, outcome, the
// number pair, the map row's name and picture, and the result music.
#include <gtest/gtest.h>

#include <limits>

#include "UiTestBase.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "support/LogCapture.h"
#include "support/ViewById.h"
#include "support/ViewStage.h"
#include "ui/InterfaceMusic.h"
#include "ui/LanguageManager.h"
#include "ui/MatchSummaryView.h"
#include "ui/UIHelper.h"
#include "ui/ViewManager.h"
#include "ui/panels/widgets/AtlasImage.h"

namespace kestrel::ui::testing {
namespace {

using View = MatchSummaryView;

// Opens the match summary by its view id with small hand-written records and reads back what the
// view shows: texts, marker images, shown state and the music requests. The constructor swaps in
// its own language file, two battle mode rows and one map row, and the destructor puts the saved
// tables back, since these live in program-wide singletons. The view object survives a second
// opening, so pointers taken from the first one are read again after it. Records come in two
// shapes, the full one wrapped in view arguments and the scripts' five numbers passed bare.
class MatchSummary : public UiTestBase {
 protected:
  MatchSummary() {
    kestrel::testing::UseShippedViews(stage);
    LanguageManager& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(
        R"({"texts": {"1": "English", "51305": "Match {0}", "51306": "Side one won", "51307": "Side two won",
            "50700": "Yours", "50701": "Theirs", "900": "Harbour"}})"));
    lm.SelectInitialLanguage(1);
    savedModes = config::ConfigTables::GetBattleModeTable();
    savedMaps = config::ConfigTables::GetConfigTable54();
    auto modes = std::make_shared<config::BattleModeTable>();
    // The two rows differ in column 12: mode 3 has 1 there and shows a second side, mode 4 has 0
    // and hides that block.
    config::BattleModeRow two, one;
    two.SetColumn0(3);
    two.SetColumn12(1);
    one.SetColumn0(4);
    one.SetColumn12(0);
    modes->SetRows({two, one});
    config::ConfigTables::SetBattleModeTable(modes);
    auto maps = std::make_shared<config::ConfigTable54>();
    config::ConfigRow54 map;
    map.SetId(7);
    map.SetColumn3(900);
    map.SetIconName("harbour");
    maps->SetRows({map});
    config::ConfigTables::SetConfigTable54(maps);
    // The hook captures this and appends to the fixture's vector, so the destructor has to replace
    // it before the members go away.
    InterfaceMusic::SetHooks({[this](int s) { music.push_back(s); }, nullptr, nullptr});
  }
  ~MatchSummary() override {
    // The views close first, while the tables, texts and language they were opened with are still
    // in place.
    vm.CloseAll();
    InterfaceMusic::SetHooks({});
    config::ConfigTables::SetBattleModeTable(savedModes);
    config::ConfigTables::SetConfigTable54(savedMaps);
    LanguageManager::GetInstance().Reset();
  }
  View* Open(const MatchSummaryData& d) {
    return kestrel::testing::OpenViewById<View>(7, 0, std::any(ViewArgs{d}));
  }
  // Reads the image's enabled flag, not the active state of its object. The block must have a
  // child of that name carrying an Image, as neither lookup is checked.
  static bool On(const engine::Ref<engine::Transform>& block, const char* marker) {
    return block->Find(marker)->gameObject()->GetComponent<engine::Image>()->enabled();
  }
  kestrel::testing::ViewStage stage;
  ViewManager& vm = ViewManager::GetInstance();
  std::shared_ptr<config::BattleModeTable> savedModes;
  std::shared_ptr<config::ConfigTable54> savedMaps;
  std::vector<int> music;
};

TEST_F(MatchSummary, OwnSideTwoWithSideOneWinningMarksTheSecondBlockAsTheLosingOwnSide) {
  // In order: own side 2, result 1 (side one won), heading number 4, map row 7, mode 3, then the
  // number pair 5 and 2. Own side two against a win of side one makes the second block both own
  // and losing.
  View* v = Open({2, 1, 4, 7, 3, 5, 2});
  EXPECT_EQ(v->heading()->text(), "Match 4");
  EXPECT_EQ(v->outcome()->text(), "Side one won");
  const auto first = v->side(0).root(), second = v->side(1).root();
  EXPECT_EQ(v->side(1).label()->text(), "Yours");
  EXPECT_EQ(v->side(0).label()->text(), "Theirs");
  EXPECT_TRUE(On(second, "Lose"));
  EXPECT_FALSE(On(second, "Win"));
  EXPECT_TRUE(On(second, "Own"));
  EXPECT_FALSE(On(second, "Other"));
  EXPECT_TRUE(On(first, "Win"));
  EXPECT_TRUE(On(first, "Other"));
  EXPECT_TRUE(UIHelper::IsShownByScale(second));
  EXPECT_EQ(v->entryName()->text(), "Harbour");
  EXPECT_EQ(v->entryPicture()->spriteName(), std::string(View::kPicturePrefix) + "harbour");
  // One opening asks for the result music once, so a repeated request would show up here as a
  // second entry.
  EXPECT_EQ(music, std::vector<int>{3});

  // Own side 1 with result 0, which reads as a win of side two: the own side loses again, but now
  // in the first block. The markers have to swap on the reused view, with nothing left over from
  // the first opening.
  Open({1, 0, 4, 7, 3, 5, 2});
  EXPECT_EQ(v->outcome()->text(), "Side two won");
  EXPECT_EQ(v->side(0).label()->text(), "Yours");
  EXPECT_TRUE(On(first, "Lose"));
  EXPECT_TRUE(On(second, "Win"));
  EXPECT_TRUE(On(second, "Other"));
}

TEST_F(MatchSummary, TheNumberPairHidesAtZeroAndAModeWithoutASecondSideHidesItsBlock) {
  // Mode 4 and the pair 0 and 0, so two parts hide for separate reasons: the pair because of its
  // values, the second block because of the mode.
  View* v = Open({1, 1, 1, 7, 4, 0, 0});
  const auto numbers = v->numbers().root();
  EXPECT_FALSE(UIHelper::IsShownByScale(numbers));
  EXPECT_FALSE(UIHelper::IsShownByScale(v->side(1).root())) << "mode 4 has no second side";
  EXPECT_TRUE(UIHelper::IsShownByScale(v->side(0).root()));
  // One number other than zero is enough to show the pair, and the zero beside it is then written
  // out as "0" and not left blank.
  Open({1, 1, 1, 7, 3, 0, 6});
  EXPECT_TRUE(UIHelper::IsShownByScale(numbers));
  EXPECT_EQ(numbers->Find("First")->gameObject()->GetComponent<engine::Text>()->text(), "0");
  EXPECT_EQ(numbers->Find("Second")->gameObject()->GetComponent<engine::Text>()->text(), "6");
}

TEST_F(MatchSummary, AMissingMapRowOrModeIsLoggedAndTheRestStillShows) {
  // A good opening first, so that the view already holds "Harbour" when the next record names a
  // map row that does not exist.
  Open({1, 1, 1, 7, 3, 1, 1});
  kestrel::testing::LogCapture log;
  // Neither map row 99 nor mode 5 is in the tables. Each gives one error, while the heading and
  // the music still go ahead.
  View* v = Open({1, 1, 9, 99, 5, 1, 1});
  EXPECT_EQ(log.Count(engine::LogType::Error, "no map row 99"), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no battle mode row 5"), 1u);
  EXPECT_EQ(v->entryName()->text(), "Harbour") << "the name stays as it was";
  EXPECT_EQ(v->heading()->text(), "Match 9");
  EXPECT_EQ(music.size(), 2u);

  // An argument of the wrong type is logged and plays no music, so the count stays at the two from
  // the openings before it.
  kestrel::testing::OpenViewById<View>(7, 0, std::any(ViewArgs{42}));
  EXPECT_EQ(log.Count(engine::LogType::Error, "without its match summary"), 1u);
  EXPECT_EQ(music.size(), 2u);
}

TEST_F(MatchSummary, TheScriptsFiveNumberRecordShowsWithoutTheNumberPairAndOutOfRangeValuesAreKeptInRange) {
  // The scripts open the same id with their record itself, not wrapped in view arguments.
  script::ScriptApi::DetailRecord record{{2, 1, 300, 7, 4}};
  // The record has no fields for the number pair, so the pair stays at zero and hides. Its heading
  // number 300 is above the limit of 255 and is held there.
  View* v = kestrel::testing::OpenViewById<View>(7, 0, std::any(record));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->heading()->text(), "Match 255");
  EXPECT_EQ(v->outcome()->text(), "Side one won");
  EXPECT_EQ(v->side(1).label()->text(), "Yours");
  EXPECT_EQ(v->entryName()->text(), "Harbour");
  EXPECT_FALSE(UIHelper::IsShownByScale(v->numbers().root()));
  EXPECT_FALSE(UIHelper::IsShownByScale(v->side(1).root())) << "mode 4 has no second side";
  EXPECT_EQ(music, std::vector<int>{3});

  kestrel::testing::LogCapture log;
  // Calls the conversion directly. The -1 in the first place and the 1 after it pass without a
  // warning, -5 is raised to 0, and the two values of 2 to the power 40 in size are held to the
  // ends of the 32-bit range.
  const MatchSummaryData d = View::FromScriptRecord({{-1, 1, -5, int64_t{1} << 40, -(int64_t{1} << 40)}});
  EXPECT_EQ(d.heading, 0);
  EXPECT_EQ(d.entryId, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(d.modeId, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(d.first, 0);
  EXPECT_EQ(d.second, 0);
  // One warning names every value held to its range, and only those.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "match summary: the scripts' record is out of range"), 1u) << log.Dump();
  EXPECT_TRUE(log.Contains("value 2 = -5 (held to 0), value 3 = 1099511627776 (held to 2147483647), value 4 = "
                           "-1099511627776 (held to -2147483648)")) << log.Dump();
  EXPECT_FALSE(log.Contains("value 0")) << log.Dump();
  log.Clear();
  // 255 is the highest heading number allowed, so it must pass without a warning. The log was
  // cleared first so that the earlier warning does not count.
  View::FromScriptRecord({{1, 1, 255, 3, 4}});
  EXPECT_EQ(log.Count("out of range"), 0u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::ui::testing
