// The battle notice view over a fixture battle: the kill feed's lines and
// icons, the phase, countdown and result hints, the character-state hints of
// both teams and its own hint handler.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/BattleNoticeHints.h"
#include "config/ConfigTables.h"
#include "config/tables/setup_tables.gen.h"
#include "ui/battle/BattleNoticeView.h"
#include "ui/battle/BattleWidgets.h"
#include "engine/ScriptableObject.h"
#include "support/AssetTableSource.h"
#include "ui/panels/hints/HintHandlers.h"

namespace kestrel::ui::testing {
namespace {

// Runs the battle notice view against recorders: the tests change the fixture's session,
// characters and context, and then read the feed lines, hint ids, hidden groups and hint requests
// that come out. Context events produce feed lines and the phase and result hints at once, while
// the countdown and the character-state hints need frames to pass. Opening through the helper also
// puts the hint recorder in place of the view's own type 0 handler, which has to be repeated after
// a close, since closing releases that handler. The last tests call the notice presenter directly,
// without opening the view.
class NoticeViewTest : public BattleHudTest {
 protected:
  NoticeViewTest() { RegisterBattleHudViews(); }

  BattleNoticeView& Open() {
    view = kestrel::testing::OpenViewById<BattleNoticeView>(14, 0);
    // The view's own handler of type 0 gives way to the recorder.
    HintCenter::RegisterHandler(hints, 0, false);
    return *view;
  }
  // Builds a kill notice: kind 3 marks a kill, the sub-kind carries the cause that picks the icon,
  // and the two bytes are player indexes, the killer's name going first on the line and the
  // victim's second.
  static battle::BattleNotice Kill(int cause, uint8_t killer, uint8_t victim) {
    battle::BattleNotice n;
    n.kind = 3;
    n.subKind = cause;
    n.byteA = killer;
    n.byteB = victim;
    return n;
  }

  ViewManager& vm = ViewManager::GetInstance();
  BattleNoticeView* view = nullptr;
};

TEST_F(NoticeViewTest, TheViewOwnsTheTypeZeroHandlerWhileOpen) {
  AddLocal(1, "Me");
  // Opened without the helper, since the helper would replace the very handler this test looks at.
  kestrel::testing::OpenViewById<BattleNoticeView>(14, 0);
  auto* v = vm.GetView<BattleNoticeView>();
  ASSERT_TRUE(v->handler());
  EXPECT_EQ(HintCenter::GetHandler(0), v->handler().get());
  EXPECT_TRUE(v->handler()->enabled());
  // Hiding disables the handler but leaves it with the view; showing the view again enables the
  // same registration.
  vm.Hide<BattleNoticeView>();
  EXPECT_FALSE(v->handler()->enabled());
  kestrel::testing::OpenViewById<BattleNoticeView>(14, 0);
  EXPECT_TRUE(v->handler()->enabled());
  // Reopening after a hide must not build a second object under the layer root.
  EXPECT_EQ(stage.root->GetLayerRoot(0)->childCount(), 1);
  // Closing has to undo the registration and the three context subscriptions, or a later event
  // would still reach a view that is closed.
  vm.Close<BattleNoticeView>();
  EXPECT_EQ(HintCenter::GetHandler(0), nullptr) << "released with the view";
  EXPECT_TRUE(context().FeedEntryAdded.Empty());
  EXPECT_TRUE(context().PhaseChanged.Empty());
  EXPECT_TRUE(context().ResultReported.Empty());
}

TEST_F(NoticeViewTest, KillLinesNameBothPlayersInTeamColoursWithTheCauseIcon) {
  AddLocal(1, "Me");
  AddPlayer(2, 1, "Ann");
  AddPlayer(3, 2, "Bo");
  Open();
  struct Case {
    int cause;
    std::string icon;
    bool mirrored;
  };
  // The cause alone changes between the cases. Cause 4 is the mirrored one, causes 5 and 3 have
  // icons of their own, and cause 0 falls back to the default icon.
  for (const Case& c : {Case{4, "icon_entry", true}, Case{5, BattleNoticeView::kBlastIcon, false},
                        Case{3, BattleNoticeView::kFallIcon, false}, Case{0, BattleNoticeView::kDefaultIcon, false}}) {
    context().RaiseFeedEntry(Kill(c.cause, 2, 3));
    ASSERT_FALSE(feed->shown.empty());
    const auto& line = feed->Last<ScrollTITTextItemEntityData>();
    EXPECT_EQ(line.Id, 28);
    EXPECT_EQ(line.IconName, c.icon) << c.cause;
    EXPECT_EQ(line.MirrorIcon, c.mirrored) << c.cause;
    EXPECT_EQ(line.Text1, "Ann");
    EXPECT_EQ(line.Text1Color, BattleNoticeView::kTeamOneColour);
    EXPECT_EQ(line.Text2, "Bo");
    EXPECT_EQ(line.Text2Color, BattleNoticeView::kTeamTwoColour);
  }
  // The feed keeps its earlier lines, so showing nothing is tested as an unchanged count.
  const size_t lines = feed->shown.size();
  context().RaiseFeedEntry(Kill(4, 2, 3), true);
  context().RaiseFeedEntry(battle::BattleNotice{});
  EXPECT_EQ(feed->shown.size(), lines) << "a flagged notice and an unknown type show nothing";

  // Player notices of types 1, 2 and 4 are one-name lines; 4 comes from a player notice.
  for (int type : {1, 2}) {
    battle::BattleNotice n;
    n.kind = type;
    n.byteA = 3;
    context().RaiseFeedEntry(n);
    const auto& line = feed->Last<ScrollTTTextItemEntityData>();
    EXPECT_EQ(line.Id, type);
    EXPECT_EQ(line.Text1, "Bo");
    EXPECT_EQ(line.Text2, "Line") << "the row's text";
    EXPECT_EQ(line.Text2Color, (HintColour{1, 1, 1, 1}));
  }
  // No player 9 was added. The line is still made, with row 3 and an empty name, and the colour
  // falls to team two's because the player is not found in team one.
  context().RaisePlayerNotice(9, std::any());
  const auto& line = feed->Last<ScrollTTTextItemEntityData>();
  EXPECT_EQ(line.Id, 3);
  EXPECT_EQ(line.Text1, "") << "an unknown player has no name";
  EXPECT_EQ(line.Text1Color, BattleNoticeView::kTeamTwoColour);
}

TEST_F(NoticeViewTest, PhaseChangesShowTheirHintsOnce) {
  AddLocal(1, "Me");
  Open();
  context().SetPhase(1, 60000, 60000);
  EXPECT_EQ(hints->Ids(), (std::vector<int>{4}));
  // Phase 2 shows two hints: 5 for both teams, then one that depends on the team, 84 here and 15
  // for team 2 below.
  context().SetPhase(2, 10000, 10000);
  EXPECT_EQ(hints->Ids(), (std::vector<int>{4, 5, 84})) << "team 1, the session's mode option off";
  context().SetPhase(1, 60000, 60000);
  EXPECT_EQ(hints->Ids().size(), 3u) << "a return to 1 is not the first assignment";

  hints->shown.clear();
  info().SetTeamId(2);
  // The phase is unset so that the next change to 1 counts as a first assignment again. Without
  // this, hint 4 would not come back, as the check above shows.
  context().SetPhaseValue(std::nullopt);
  vm.Close<BattleNoticeView>();
  Open();
  context().SetPhase(1, 60000, 60000);
  context().SetPhase(2, 10000, 10000);
  EXPECT_EQ(hints->Ids(), (std::vector<int>{4, 5, 15}));

  // Results only while phase 2.
  hints->shown.clear();
  // Codes 3, 2 and 1 map to hints 19, 18 and 17, and 7 has no hint, so four results give three
  // ids.
  for (int code : {3, 2, 1, 7}) context().RaiseResult(code);
  EXPECT_EQ(hints->Ids(), (std::vector<int>{19, 18, 17}));
  context().SetPhaseValue(1);
  context().RaiseResult(3);
  EXPECT_EQ(hints->Ids().size(), 3u);
}

TEST_F(NoticeViewTest, TheCountdownComesFiveSecondsBeforeTheEndOfPhaseOne) {
  AddLocal(1, "Me");
  Open();
  context().SetPhaseValue(1);
  // The countdown is scheduled for five seconds before the end, and with 4.9 s left that moment
  // has already passed.
  context().SetPhaseEnd(4.9f);
  context().PhaseTimerChanged.Raise();
  EXPECT_EQ(battle::DelayedCall::Pending(), 0u) << "4.9 s left: nothing";

  // With 30 s left the call is due after 30 - 5 = 25 s: 24.5 s of frames show nothing, and 0.75 s
  // more crosses it.
  context().SetPhaseEnd(30);
  context().PhaseTimerChanged.Raise();
  EXPECT_EQ(battle::DelayedCall::Pending(), 1u);
  Run(24.5, 0.25);
  EXPECT_TRUE(hints->shown.empty());
  Run(0.75, 0.25);
  ASSERT_EQ(hints->Ids(), (std::vector<int>{63}));
  // Stepping frames runs the delayed call but leaves the session's clock where it was, so the
  // value is still 30 and not 5.
  EXPECT_FLOAT_EQ(dynamic_cast<const DynamicTextEntityData&>(*hints->shown[0]).Value, 30.0f)
      << "the remaining time on the session's clock";

  hints->shown.clear();
  context().PhaseTimerChanged.Raise();
  // The phase changes after the call is scheduled and before it is due. The 26 s run goes past the
  // 25 s delay, so the silence is not a matter of waiting too briefly.
  context().SetPhaseValue(2);
  Run(26, 0.25);
  EXPECT_TRUE(hints->shown.empty()) << "skipped once the phase changed";
}

TEST_F(NoticeViewTest, TeamTwoHintsFollowTheLocalCharactersState) {
  FakeCharacter& me = AddLocal(2, "Me");
  Open();
  std::vector<battle::BattleHintRequest> requests;
  // A second listener beside the presenter, so the test sees the raw request as well as the hint
  // made from it.
  context().NoticeRequested.Add([&](const battle::BattleHintRequest& r) { requests.push_back(r); });
  me.state = 2;
  // The request is tied to the change of state and not to the frame, so a second spent in state 2
  // still gives one.
  Run(1);
  ASSERT_EQ(requests.size(), 1u) << "once, however long the state stays";
  EXPECT_EQ(requests[0].kind, 2);
  EXPECT_EQ(requests[0].code, 5);
  EXPECT_FLOAT_EQ(requests[0].value, 2.0f);
  ASSERT_EQ(hints->Ids(), (std::vector<int>{11})) << "the presenter shows the value hint";
  EXPECT_FLOAT_EQ(dynamic_cast<const DynamicTextEntityData&>(*hints->shown[0]).Value, 2.0f);
  me.state = 3;
  Step();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].code, 1);
  EXPECT_EQ(requests[1].flag, 1);
  EXPECT_EQ(hints->Ids().back(), 8) << "kind 1 with its flag";
  // Leaving for state 1 sends no request; it hides hint group 12 instead.
  me.state = 1;
  Step();
  EXPECT_EQ(hints->hiddenGroups, std::vector<int>{12});

  // Message 0 clears the hints and ends the watch.
  vm.SendToView<BattleNoticeView>(ViewArgs{0});
  EXPECT_EQ(hints->clears, 1);
  EXPECT_FALSE(view->active());
  // State 2 would raise a request if the watch were still running, so the unchanged count proves
  // that it has ended.
  me.state = 2;
  Run(0.5);
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_THROW(view->OnMessage(nullptr, {}), std::out_of_range);
}

TEST_F(NoticeViewTest, TeamOneIsAlertedOnceWhileAnEnemyIsInStateThree) {
  AddLocal(1, "Me");
  FakeCharacter& enemy = AddPlayer(7, 2, "Bo");
  FakeCharacter& mate = AddPlayer(8, 1, "Ann");
  Open();
  // A team mate in state 3 is no reason for an alert; only the other team's characters count.
  mate.state = 3;
  Run(0.3);
  EXPECT_TRUE(hints->shown.empty());
  EXPECT_EQ(hints->hiddenGroups, std::vector<int>{12}) << "the first watch settles on no alert";
  enemy.state = 3;
  Run(0.5);
  EXPECT_EQ(hints->Ids(), std::vector<int>{20});
  // The enemy stays in state 3, but being blocked takes it out of the rule. The result flips from
  // alert to none, which hides group 12 once more and shows no new hint.
  enemy.blocked = true;
  Run(0.5);
  EXPECT_EQ(hints->hiddenGroups, (std::vector<int>{12, 12})) << "a blocked character does not count";
  EXPECT_EQ(hints->Ids().size(), 1u);

  // A show forgets the last result, so the rule speaks again.
  vm.Hide<BattleNoticeView>();
  kestrel::testing::OpenViewById<BattleNoticeView>(14, 0);
  // The enemy is still blocked, so the result is again no alert. It is sent a third time because
  // showing the view cleared the remembered result.
  Step();
  EXPECT_EQ(hints->hiddenGroups.size(), 3u);
}

TEST_F(NoticeViewTest, WithoutALocalPlayerOnlyTheEventsRunUntilTheBattleMakesOne) {
  Open();
  // With a local player of team one these frames would have hidden group 12, as the alert test
  // shows; without one, neither team's rule runs.
  Run(0.3);
  EXPECT_TRUE(hints->hiddenGroups.empty());
  context().SetPhase(1, 1000, 1000);
  EXPECT_EQ(hints->Ids(), std::vector<int>{4});

  // The agent the battle makes after the view opened is watched.
  std::vector<battle::BattleHintRequest> requests;
  context().NoticeRequested.Add([&](const battle::BattleHintRequest& r) { requests.push_back(r); });
  FakeCharacter& me = AddLocal(2, "Me");
  me.state = 2;
  Run(0.3);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].code, 5);
}

TEST_F(NoticeViewTest, ANewLocalAgentStartsItsWatchAfresh) {
  FakeCharacter& first = AddLocal(2, "Me");
  Open();
  std::vector<battle::BattleHintRequest> requests;
  context().NoticeRequested.Add([&](const battle::BattleHintRequest& r) { requests.push_back(r); });
  first.state = 2;
  Run(0.3);
  ASSERT_EQ(requests.size(), 1u);

  // A death brings a new agent that enters the same state: it still gets its hint, once.
  FakeCharacter& second = battle.MakeLocal(AddPlayer(kLocal + 1, 2, "Me"));
  // The same state the first agent was in. If the view compared it with the old agent's last
  // state, it would see no change and the second request would not come.
  second.state = 2;
  Run(0.3);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].code, 5);

  // The new agent's team is read when it arrives: a team-one agent follows the alert rule instead.
  FakeCharacter& enemy = AddPlayer(9, 2, "Bo");
  // Set before the local player changes sides, so that the alert rule finds an enemy in state 3 as
  // soon as it runs for team one.
  enemy.state = 3;
  battle.MakeLocal(AddPlayer(kLocal + 2, 1, "Me"));
  Run(0.3);
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(hints->Ids().back(), 20);
}

TEST_F(NoticeViewTest, TheBattleHintPresenterPicksTheHintOfTheKind) {
  struct Case {
    int kind, flag, id;
  };
  for (const Case& c : {Case{1, 1, 8}, Case{1, 0, 33}, Case{5, 0, 11}, Case{8, 19, 23}, Case{8, 17, 0},
                        Case{11, 0, 27}, Case{12, 0, 0}}) {
    battle::BattleHintRequest r;
    // The names shift between the two types: the request's kind 2 means that it is to be shown,
    // while the notice kind travels in its code.
    r.kind = 2;
    r.code = c.kind;
    r.flag = c.flag;
    // An id of 0 means no hint. Kind 8 depends on its flag, 19 giving hint 23 and 17 giving none,
    // and kind 12 has no hint because it is a signal.
    EXPECT_EQ(BattleNotice::FromRequest(r).HintId(), c.id) << c.kind << " " << c.flag;
  }
  battle::BattleHintRequest r;
  r.code = 1;
  BattleNotice::Present(r, 1);
  EXPECT_TRUE(hints->shown.empty()) << "only kind 2 is shown";
  r.kind = 2;
  r.code = 2;  // hint 9 has no row
  BattleNotice::Present(r, 1);
  r.code = 3;  // no battle text list
  BattleNotice::Present(r, 1);
  EXPECT_TRUE(hints->shown.empty());
  // The values just outside the kinds 1 to 12 must be passed over quietly.
  for (int outside : {0, 13}) {
    r.code = outside;
    BattleNotice::Present(r, 1);
  }
  EXPECT_TRUE(hints->shown.empty() && hints->hiddenGroups.empty()) << "kinds 0 and 13 show nothing";
  r.code = 12;
  BattleNotice::Present(r, 1);
  EXPECT_EQ(hints->hiddenGroups, std::vector<int>{12}) << "the signal to group 12";
  // Ends on a request that does show, which proves that the recorder was listening during the
  // empty checks above.
  r.code = 1;
  r.flag = 0;
  BattleNotice::Present(r, 1);
  EXPECT_EQ(hints->Ids(), std::vector<int>{33});
}

// Kinds 5 and 10 copy their values into a value request; kinds 3 and 4 format
// their row's text with the first or second name of the battle text list,
// kind 11 with the notice's own argument.
TEST_F(NoticeViewTest, NoticeKindsCopyTheirValuesOrFormatTheirTextFromTheTextList) {
  LanguageManager& lm = LanguageManager::GetInstance();
  lm.Reset();
  lm.SetExpectedFileCount(1);
  ASSERT_TRUE(lm.ParseLanguageFile(
      R"({"texts": {"1": "English", "30011": "Count", "30026": "Twice", "30047": "{0} holds", "30048": "{0} falls",
          "30027": "{0} arrives"}})"));
  lm.SelectInitialLanguage(1);
  auto table = std::make_shared<config::HintTable>();
  std::vector<config::HintRow> rows;
  for (int id : {11, 26, 27, 47, 48}) {  // in key order
    config::HintRow row;
    row.SetId(id);
    // The text id is the hint id plus 30000, so hint 47 reads text 30047, "{0} holds", from the
    // language file above.
    row.SetTextId(30000 + id);
    rows.push_back(row);
  }
  table->SetRows(rows);
  // The hint table is shared by the whole program, so the one in place is kept here and put back
  // at the end.
  auto previous = config::ConfigTables::GetHintTable();
  config::ConfigTables::SetHintTable(table);
  BattleTextList::Register();
  auto listObject = engine::ScriptableObjectRegistry::Create(BattleTextList::kTypeName);
  // A typed pointer to the object held by listObject, which therefore has to stay in scope while
  // the list is in use.
  auto* list = static_cast<BattleTextList*>(listObject.get());
  list->entries = {{"North gate"}, {"South gate"}};
  auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
  assets->assets[BattleTextList::kAssetPath] = engine::Ref<engine::Object>(list);
  session::AssetProvider::GetInstance().SetSource(assets);
  // Drops a list loaded earlier, so the next notice that needs a name loads this one through the
  // new asset source.
  BattleTextList::ResetInstance();

  const struct {
    int kind;
    int hint;
    std::string text;
    bool counted;
    float value, second;
  } cases[] = {
      {5, 11, "Count", true, 4.0f, 0.0f},      // the first value only
      {10, 26, "Twice", true, 4.0f, 7.5f},     // both values
      {3, 47, "North gate holds", false, 0, 0},  // the list's first name
      {4, 48, "South gate falls", false, 0, 0},  // its second
      {11, 27, "Relief arrives", false, 0, 0},   // the notice's argument
  };
  for (const auto& c : cases) {
    hints->shown.clear();
    BattleNotice n;
    n.state = BattleNotice::kShownState;
    n.kind = c.kind;
    // Value B is the counted value and value A the second one. Both are set for each kind, so kind
    // 5 reporting 0 as its second value shows that it leaves value A out.
    n.valueB = 4.0f;
    n.valueA = 7.5f;
    n.argument = "Relief";
    n.ShowHint();
    ASSERT_EQ(hints->Ids(), std::vector<int>{c.hint}) << "kind " << c.kind;
    // The entity type tells whether a hint carries values: kinds 5 and 10 must give the dynamic
    // type, the formatted kinds the plain one. The check that one of the two casts worked comes
    // before the text is read through it.
    const auto* counted = dynamic_cast<const DynamicTextEntityData*>(hints->shown[0].get());
    const auto* plain = dynamic_cast<const NormalTextEntityData*>(hints->shown[0].get());
    ASSERT_EQ(counted != nullptr, c.counted) << "kind " << c.kind;
    ASSERT_TRUE(counted || plain) << "kind " << c.kind;
    EXPECT_EQ(counted ? counted->Text : plain->Text, c.text) << "kind " << c.kind;
    if (counted) {
      EXPECT_FLOAT_EQ(counted->Value, c.value) << "kind " << c.kind;
      EXPECT_FLOAT_EQ(counted->SecondValue, c.second) << "kind " << c.kind;
    }
  }

  // A list too short for kind 4 shows nothing; kind 3 still finds its name.
  list->entries.resize(1);
  hints->shown.clear();
  // Kind 4 needs the second entry and finds one entry in the list, so it is skipped without a
  // hint; kind 3 follows and reads the first.
  for (int kind : {4, 3}) {
    BattleNotice n;
    n.state = BattleNotice::kShownState;
    n.kind = kind;
    n.ShowHint();
  }
  EXPECT_EQ(hints->Ids(), std::vector<int>{47});

  // The kind-10 request of the battle context hands both values over too.
  hints->shown.clear();
  battle::BattleHintRequest r;
  r.kind = 2;
  r.code = 10;
  r.value = 4.0f;     // the counted value
  r.duration = 7.5f;  // the second value
  BattleNotice::Present(r, 1);
  ASSERT_EQ(hints->Ids(), std::vector<int>{26});
  const auto& shown = dynamic_cast<const DynamicTextEntityData&>(*hints->shown[0]);
  EXPECT_FLOAT_EQ(shown.Value, 4.0f);
  EXPECT_FLOAT_EQ(shown.SecondValue, 7.5f);

  // The cached list goes first, as it points to an object that ends with this test; then the
  // shared asset source and hint table are restored for the tests that follow.
  BattleTextList::ResetInstance();
  session::AssetProvider::GetInstance().SetSource(kestrel::testing::HudAssets());
  config::ConfigTables::SetHintTable(previous);
}

}  // namespace
}  // namespace kestrel::ui::testing
