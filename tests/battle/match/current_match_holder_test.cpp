// The current match: the report held from the assignment push, the scripts'
// and views' operations on it, and the match end with its views.
#include <gtest/gtest.h>

#include <any>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "battle/DelayedCall.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/ports/Prompts.h"
#include "battle/ports/Views.h"
#include "config/ConfigTables.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "support/LogCapture.h"
#include "support/ViewStage.h"
#include "ui/BaseView.h"
#include "ui/UiTestBase.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "util/TeamRegistry.h"

namespace kestrel::battle {
namespace {

// Reads its arguments as the real match summary view does: a summary as element 0.
class ResultsView : public ui::BaseView {
 public:
  // The pointer form of any_cast gives null for a wrong type instead of throwing. A call without a
  // summary therefore stores -1, which differs from the 0 of a view that was never shown.
  void OnShow(const std::any& data) override {
    const auto* args = std::any_cast<ViewArgs>(&data);
    const auto* d = args && !args->empty() ? std::any_cast<MatchSummaryData>(&(*args)[0]) : nullptr;
    firstSideKey = d ? d->first : -1;
    if (d) summary = *d;
  }
  int firstSideKey = 0;
  MatchSummaryData summary;
};
// These views are empty but need types of their own, because the type map and GetView tell views
// apart by type.
class BackdropView : public ui::BaseView {};
class RoomView : public ui::BaseView {};
class MatchViewA : public ui::BaseView {};
class MatchViewB : public ui::BaseView {};
template <int Id>
class StepView : public ui::BaseView {};

// Builds one side of the assignment push: its key and one record for each entry, with just the id
// set.
std::shared_ptr<net::LobbyRecord105> Side(int64_t key, std::vector<int64_t> ids) {
  auto side = std::make_shared<net::LobbyRecord105>();
  side->SetField2(key);
  std::vector<std::shared_ptr<net::LobbyRecord108>> list;
  for (int64_t id : ids) {
    list.push_back(std::make_shared<net::LobbyRecord108>());
    list.back()->SetField0(id);
  }
  side->SetField3(list);
  return side;
}

class CurrentMatchHolderTest : public ui::testing::UiTestBase {
 protected:
  // Each step view id is a template argument and must be known at compile time, so an index pack
  // walks the list instead of a loop. Every id gets its own StepView type, registered as Step0,
  // Step1 and so on.
  template <size_t... I>
  void BindSteps(std::index_sequence<I...>) {
    ((ui::ViewTypeMap::Bind<StepView<CurrentObjectHolder::kStepViews[I]>>(CurrentObjectHolder::kStepViews[I]),
      views.RegisterView<StepView<CurrentObjectHolder::kStepViews[I]>>("Step" + std::to_string(I))),
     ...);
  }
  // The match views A and B are bound here but registered only by the test that opens them. The
  // hooks record scene states, count the hide calls and lend out the fixture's team registry. The
  // push has kind 4, map row 30 and mode row 3; entry 10, the local one, is on side 71 with 11,
  // and entry 20 is on side 72.
  CurrentMatchHolderTest() {
    ui::ViewTypeMap::Clear();
    ui::ViewTypeMap::Bind<ResultsView>(CurrentObjectHolder::kResultsView);
    ui::ViewTypeMap::Bind<BackdropView>(CurrentObjectHolder::kResultsBackdropView);
    ui::ViewTypeMap::Bind<RoomView>(CurrentObjectHolder::kRoomView);
    ui::ViewTypeMap::Bind<MatchViewA>(CurrentObjectHolder::kMatchViewA);
    ui::ViewTypeMap::Bind<MatchViewB>(CurrentObjectHolder::kMatchViewB);
    BindSteps(std::make_index_sequence<std::size(CurrentObjectHolder::kStepViews)>());
    views.RegisterView<ResultsView>("Results");
    views.RegisterView<BackdropView>("Backdrop");
    views.RegisterView<RoomView>("Room");
    ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&views));
    DelayedCall::Clear();
    session::AppHooks::SetMatchFlowHooks({[this](int state) { scenes.push_back(state); }, [this] { ++fixedHidden; },
                                          [this] { return &teams; }});
    net::Lobby1014Request push;
    push.SetField1(4);
    push.SetField2(30);
    push.SetField3(3);
    push.SetField5(Side(71, {10, 11}));
    push.SetField6(Side(72, {20}));
    Holder().SetMatch(10, push);
  }
  // The views close while their types and the command target are still in place. The hooks capture
  // this fixture, so they must be replaced before it goes, and pending delayed calls are dropped
  // with them.
  ~CurrentMatchHolderTest() override {
    views.CloseAll(nullptr);
    ui::ViewCommands::SetTarget(nullptr);
    ui::ViewTypeMap::Clear();
    DelayedCall::Clear();
    session::AppHooks::SetMatchFlowHooks({});
    Holder().Reset();
    config::ConfigTables::Clear();
  }
  static CurrentObjectHolder& Holder() { return CurrentObjectHolder::GetInstance(); }
  // Advances in steps of 0.25 s and runs the delayed calls after each frame, so 3.25 s makes 13
  // steps. The margin keeps rounding from adding one more.
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.25) {
      Frame(0.25);
      DelayedCall::Tick();
    }
  }

  ui::ViewManager& views = ui::ViewManager::GetInstance();
  ::kestrel::testing::ViewStage stage{{-5, 0, 5}};
  std::vector<int> scenes;
  int fixedHidden = 0;
  util::TeamRegistry teams;
};

// The views the match's preparation opened read its state: they close when it ends.
TEST_F(CurrentMatchHolderTest, FinishingClosesThePreparationViewsTheMatchOpened) {
  views.RegisterView<MatchViewA>("MatchA");
  views.RegisterView<MatchViewB>("MatchB");
  // All of them are opened before the end, since closing views that were never open would prove
  // nothing.
  for (int id : CurrentObjectHolder::kStepViews) ui::ViewCommands::Open(id, 0, std::any());
  for (int id : {CurrentObjectHolder::kMatchViewA, CurrentObjectHolder::kMatchViewB}) ui::ViewCommands::Open(id, 0, std::any());
  Holder().FinishMatch();
  for (int id : CurrentObjectHolder::kStepViews) EXPECT_FALSE(ui::ViewCommands::IsVisible(id)) << id;
  EXPECT_EQ(views.GetView<MatchViewA>(), nullptr);
  EXPECT_EQ(views.GetView<MatchViewB>(), nullptr);
  EXPECT_TRUE(ui::ViewCommands::IsVisible(CurrentObjectHolder::kResultsView)) << "the results follow";
}

TEST_F(CurrentMatchHolderTest, FinishingShowsTheResultsOnceThenTheRoomViewLater) {
  EXPECT_EQ(Holder().GetMatchKind(), 4);
  ASSERT_NE(Holder().GetReport(), nullptr);
  EXPECT_EQ(Holder().GetFirstSideKey(), 71);
  // Set beforehand so that the later read of -1, the fallback passed in, shows that finishing
  // removed the state.
  teams.SetEntryState(10, 3);
  int ended = 0;
  Callback<> heard([&] { ++ended; });
  EventMessenger::AddListener(EventIds::At(25), heard);

  Holder().FinishMatch();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(ui::ViewCommands::IsVisible(CurrentObjectHolder::kResultsView));
  EXPECT_TRUE(ui::ViewCommands::IsVisible(CurrentObjectHolder::kResultsBackdropView));
  EXPECT_EQ(views.GetView<ResultsView>()->firstSideKey, 71);
  const MatchSummaryData& summary = views.GetView<ResultsView>()->summary;
  EXPECT_EQ(summary.second, 72);
  EXPECT_EQ(summary.entryId, 30) << "the map row";
  EXPECT_EQ(summary.modeId, 3) << "the mode row";
  // The order matters: state 0 is requested first, then 6.
  EXPECT_EQ(scenes, (std::vector<int>{0, 6}));
  EXPECT_EQ(teams.GetEntryState(10, -1), -1);
  EXPECT_EQ(fixedHidden, 1);

  // A second end while the results show opens no second results view.
  views.GetView<ResultsView>()->firstSideKey = 0;
  // The key was just set to 0 as a mark. If the results were shown again, OnShow would write 71
  // over it.
  Holder().FinishMatch();
  EXPECT_EQ(views.GetView<ResultsView>()->firstSideKey, 0);
  // The room view is due after 3.25 s and by 3.5 s, so this stops one step short of it. When it
  // comes, the results and their backdrop close.
  Run(3.25);
  EXPECT_FALSE(ui::ViewCommands::IsVisible(CurrentObjectHolder::kRoomView));
  Run(0.25);
  EXPECT_TRUE(ui::ViewCommands::IsVisible(CurrentObjectHolder::kRoomView));
  EXPECT_FALSE(ui::ViewCommands::IsVisible(CurrentObjectHolder::kResultsView));
  EXPECT_FALSE(ui::ViewCommands::IsVisible(CurrentObjectHolder::kResultsBackdropView));
  // The listener refers to a local counter, so it must be removed before the test ends.
  EventMessenger::RemoveListener(EventIds::At(25), heard);

  // Once the results are gone, the delayed room view does not come.
  Holder().CloseMatchViews();
  Holder().FinishMatch();
  // The wait that follows is as long as the one that brought the room view before, so its absence
  // comes from the closed results and not from too little time.
  ui::ViewCommands::Close(CurrentObjectHolder::kResultsView);
  Run(3.5);
  EXPECT_FALSE(ui::ViewCommands::IsVisible(CurrentObjectHolder::kRoomView));
}

TEST_F(CurrentMatchHolderTest, EntryOperationsReachTheReportAndItsEvents) {
  MatchReport& report = *Holder().GetReport();
  std::vector<std::string> events;
  Callback<> own([&] { events.push_back("own"); });
  Callback<int32_t, bool, bool> other([&](int32_t id, bool onFirst, bool flag) {
    events.push_back("other " + std::to_string(id) + (onFirst ? " first" : " second") + (flag ? " on" : " off"));
  });
  Callback<int32_t, int32_t> value([&](int32_t id, int32_t v) {
    events.push_back("value " + std::to_string(id) + "=" + std::to_string(v));
  });
  // The handler is joined to what the event already holds, so handlers present before are kept.
  report.LocalFlagSet = report.LocalFlagSet + own;
  report.MemberFlagChanged = report.MemberFlagChanged + other;
  report.MemberValueChanged = report.MemberValueChanged + value;

  // Entry 10 is the local one and raises the event without arguments. Entry 20 raises the member
  // event, which says second because it belongs to side 72.
  Holder().SetReady(10);
  EXPECT_EQ(events, std::vector<std::string>{"own"});
  EXPECT_TRUE(report.GetLocalEntry()->StateFlag);
  Holder().SetReady(20);
  Holder().ClearReady(20);
  EXPECT_EQ(events, (std::vector<std::string>{"own", "other 20 second on", "other 20 second off"}));

  // A state other than 1 tells the value once.
  events.clear();
  Holder().SetEntryFlag(11, 1);
  // Neither of the two calls with 2 adds an event, so the list keeps the single entry for the
  // value 1.
  Holder().SetEntryFlag(11, 2);
  Holder().SetEntryFlag(11, 2);
  EXPECT_EQ(events, std::vector<std::string>{"value 11=1"});
  // Writes to two places: the state goes to the team registry and the item ids go to the report's
  // entry.
  Holder().UpdateEntry(11, 5, {900, 901});
  EXPECT_EQ(teams.GetEntryState(11), 5);
  EXPECT_EQ(report.FindEntry(11)->ItemIds, (std::vector<int32_t>{900, 901}));

  EXPECT_TRUE(Holder().SetEntryHighlight(20)->Highlighted);
  EXPECT_TRUE(Holder().IsEntryHighlighted(20));
  kestrel::testing::LogCapture log;
  // An unknown id reads as not highlighted and logs one error.
  EXPECT_FALSE(Holder().IsEntryHighlighted(99));
  EXPECT_EQ(log.Errors(), 1u);

  // Item 901 names a skin set; an entry without one falls back to the character's text.
  config::SkinSetRow set;
  set.SetColumn0(901);
  set.SetColumn5("set text");
  auto sets = std::make_shared<config::SkinSetTable>();
  sets->SetRows({set});
  config::ConfigTables::SetSkinSetTable(sets);
  config::CharacterRow character;
  character.SetColumn0(3);
  character.SetColumn12("character text");
  auto characters = std::make_shared<config::CharacterTable>();
  characters->SetRows({character});
  config::ConfigTables::SetCharacterTable(characters);
  // Item 900 has no row and is passed over; 901 matches and gives the set's text. Entry 20 has no
  // items, so the row of character 3 answers, and character 4 has no row, which leaves no text at
  // all.
  EXPECT_EQ(CurrentObjectHolder::GetEntryText(11, 3), "set text");
  EXPECT_EQ(CurrentObjectHolder::GetEntryText(20, 3), "character text");
  EXPECT_EQ(CurrentObjectHolder::GetEntryText(20, 4), std::nullopt);

  // Without a report nothing happens.
  const size_t before = events.size();
  // The local reference to the report may no longer be valid after this, so the checks below go
  // through the holder.
  Holder().DropReport();
  Holder().SetReady(10);
  Holder().UpdateEntry(11, 6, {});
  EXPECT_EQ(Holder().FindEntry(10), nullptr);
  EXPECT_EQ(Holder().GetSecondSideKey(), 0);
  EXPECT_EQ(events.size(), before);
  // The registry is separate from the report, so the state still changes from 5 to 6 although the
  // report is gone.
  EXPECT_EQ(teams.GetEntryState(11), 6);
}

}  // namespace
}  // namespace kestrel::battle
