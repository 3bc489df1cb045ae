// The battle's result screen through the real view manager on a manual
// clock: victory on equal scores, defeat, the side marks, the reward lines a
// second later from the team registry's settlement, and the other views
// closed on opening.
#include <gtest/gtest.h>

#include "engine/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"
#include "support/ViewById.h"
#include "ui/LocalizedText.h"

#include <memory>
#include <string>

#include "ResultViewTest.h"
#include "battle/DelayedCall.h"
#include "config/SampleTables.h"
#include "core/BattleSessionInfo.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "support/ResultViewPrefab.h"
#include "support/ViewStage.h"
#include "ui/LanguageManager.h"
#include "ui/LocalizedText.h"
#include "ui/ViewManager.h"
#include "ui/result/BattleResultView.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui {
namespace {

using V = BattleResultView;
using P = ResultPanel;

// An empty view that stands for whatever else is open when the result screen appears; the first
// test opens it just to see it closed again.
class OtherView final : public BaseView {};

class BattleResultViewTest : public testing::ResultViewTest {
 protected:
  // The base fixture gets the few localized strings these tests compare against. DelayedCall is
  // set up before a view can open, because opening the result screen queues its reward lines
  // there.
  BattleResultViewTest()
      : ResultViewTest(R"("52100": "Victory", "52101": "Defeat", "56001": "Kills", "56005": "Captures")") {
    battle::DelayedCall::Init();
    kestrel::testing::UseShippedViews(stage);
    Register<OtherView>("OtherView");
  }
  ~BattleResultViewTest() override {
    // The views go before the delayed calls are cleared, so closing still finds the queue it was
    // opened with.
    views.CloseAll(nullptr);
    battle::DelayedCall::Clear();
  }
  // Builds the record the view reads its scores from, own side first, and passes it in the open
  // arguments. The side must be set through info() beforehand, as the marks are chosen while the
  // view opens.
  V& Open(int64_t own, int64_t other) {
    auto record = std::make_shared<net::LobbyRecord111>();
    record->SetField0(own);
    record->SetField1(other);
    V* view = kestrel::testing::OpenViewById<V>(29, 5, std::any(ViewArgs{record}));
    EXPECT_NE(view, nullptr);
    return *view;
  }
  // The marks are shown and hidden by scale rather than by activation: 1 is visible and 0 is
  // hidden. Reading x alone is enough for the tests.
  static float Scale(const engine::Ref<engine::Transform>& t) { return t->localScale().x; }
  /// Frames of 0.1 s, each followed by the delayed calls (as the application context ticks them).
  void Run(double seconds) {
    // The small tolerance absorbs the rounding left by repeated subtraction, so 0.9 gives nine
    // frames and not a tenth one from a tiny remainder.
    for (; seconds > 1e-4; seconds -= 0.1) {
      frames.Frame(0.1);
      battle::DelayedCall::Tick();
    }
  }
  engine::Ref<engine::Text> Text(V& view, const std::string& path) {
    return view.panel().root->Find(path)->gameObject()->GetComponent<engine::Text>();
  }
};

TEST_F(BattleResultViewTest, EqualScoresAreAVictoryAndOtherViewsClose) {
  views.Open<OtherView>(0, std::any());
  info().SetSide(2);
  // Equal scores of 2 and 2 must fall on the winning branch; a strict comparison would show the
  // defeat text here.
  V& view = Open(2, 2);
  EXPECT_EQ(views.GetView<OtherView>(), nullptr);
  EXPECT_EQ(view.panel().outcome->text(), "Victory");
  EXPECT_EQ(view.panel().outcome->color(), (engine::Color{1, 226 / 255.0f, 63 / 255.0f, 1}));
  EXPECT_EQ(Scale(view.panel().victoryMark), 1.0f);
  EXPECT_EQ(Scale(view.panel().defeatMark), 0.0f);
  EXPECT_EQ(Scale(view.panel().extraMark), 0.0f);
  EXPECT_EQ(Scale(view.panel().side1Mark), 0.0f);
  EXPECT_EQ(Scale(view.panel().side2Mark), 1.0f);
  EXPECT_EQ(Text(view, P::kScoreAPath)->text(), "2");

  views.CloseAll(nullptr);
  // Side 0 matches neither mark. The first view had scaled the side 1 mark to 0, yet it is 1 here,
  // so the second opening starts from fresh marks and side 0 leaves both at 1.
  info().SetSide(0);
  V& defeat = Open(1, 3);
  EXPECT_EQ(defeat.panel().outcome->text(), "Defeat");
  EXPECT_EQ(Scale(defeat.panel().defeatMark), 1.0f);
  EXPECT_EQ(Scale(defeat.panel().side1Mark), 1.0f) << "side 0 leaves the marks as they were";
  EXPECT_EQ(Scale(defeat.panel().side2Mark), 1.0f);
}

TEST_F(BattleResultViewTest, RewardLinesComeASecondLaterFromTheLastQualifyingEntriesNewestFirst) {
  // The four lines fill from the end of the list: {1, 0}, {5, 3}, {1, 7}, {5, 2} give "0", "+3",
  // "+7", "+2". The two oldest entries, {2, 9} and {1, 1}, find no line left.
  teams.SetSettlements({{2, 9}, {1, 1}, {5, 2}, {1, 7}, {5, 3}, {1, 0}});
  V& view = Open(3, 1);
  auto line = [&](int j) { return view.panel().root->Find(P::kRewardLinePrefix + std::to_string(j)); };
  EXPECT_FALSE(line(0)->gameObject()->activeSelf());
  // A single delayed call brings in the whole set of lines, not one call per line.
  EXPECT_EQ(battle::DelayedCall::Pending(), 1u);
  // The two runs stand on either side of the one-second delay: after 0.9 s nothing may show, after
  // 1.1 s every line must.
  Run(0.9);
  EXPECT_FALSE(line(0)->gameObject()->activeSelf());
  Run(0.2);
  std::vector<std::string> values;
  for (int j = 0; j < P::kRewardLines; ++j) {
    ASSERT_TRUE(line(j)->gameObject()->activeSelf()) << j;
    values.push_back(Text(view, P::kRewardLinePrefix + std::to_string(j) + "/" + P::kRewardValuePath)->text());
  }
  EXPECT_EQ(values, (std::vector<std::string>{"0", "+3", "+7", "+2"}));
  auto value0 = Text(view, std::string(P::kRewardLinePrefix) + "0/" + P::kRewardValuePath);
  EXPECT_EQ(value0->color(), (engine::Color{1, 0, 0, 1})) << "0 in red, without prefix";
  EXPECT_EQ(Text(view, std::string(P::kRewardLinePrefix) + "1/" + P::kRewardValuePath)->color(),
            (engine::Color{1, 0.92156863f, 0.015686275f, 1}));
  EXPECT_EQ(Text(view, std::string(P::kRewardLinePrefix) + "0/" + P::kRewardNamePath)->text(), "Kills");
}

TEST_F(BattleResultViewTest, AnEntryWithoutItsRowIsLoggedAndNotTaken) {
  teams.SetSettlements({{99, 5}});
  kestrel::testing::LogCapture log;
  V& view = Open(1, 0);
  Run(1.1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no score event 99"), 1u) << log.Dump();
  EXPECT_FALSE(view.panel().root->Find(std::string(P::kRewardLinePrefix) + "0")->gameObject()->activeSelf());
}

}  // namespace
}  // namespace kestrel::ui
