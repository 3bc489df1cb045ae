// The preparation screen against the lobby peer: the steps it asks for and
// shows, the tabs, the state it builds from the current match, the overlay
// and the mode button's script event.
#include "PrepFixture.h"

#include "battle/match/LobbyPushHub.h"
#include "core/EventMessenger.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "config/tables/map_tables.gen.h"
#include "ui/ViewCommands.h"

namespace kestrel::ui::testing {
namespace {

// Bound to kOverlayViewId, so a test can tell whether the screen opened its overlay by asking the
// view manager for this type.
struct OverlayView : BaseView {
  static constexpr const char* kPrefabName = "Overlay";
  OverlayView() { SetName(kPrefabName); }
};

// Builds message 1016, a step change: field 0 is the player, field 1 the flag that must be set for
// the screen to act on it, field 2 the step, counted from 1.
std::shared_ptr<net::Lobby1016Request> StepChange(int64_t player, bool flag, int64_t step) {
  auto m = std::make_shared<net::Lobby1016Request>();
  m->SetField0(player);
  m->SetField1(flag);
  m->SetField2(step);
  return m;
}

// ViewTypeMap, ViewCommands and LockableToggle are reached through static calls, so what one test
// leaves there would carry into the next. The destructor therefore undoes the bindings, the
// command target and the id that opening the screen stores in LockableToggle.
class MatchPrepViewTest : public PrepTest {
 protected:
  MatchPrepViewTest() {
    ViewTypeMap::Clear();
    ViewTypeMap::Bind<OverlayView>(MatchPrepView::kOverlayViewId);
    ViewTypeMap::Bind<MatchPrepView>(MatchPrepView::kViewId);
    Register<OverlayView>();
    ViewCommands::SetTarget(std::make_shared<ViewCommandTarget>(&views));
  }
  ~MatchPrepViewTest() override {
    // The views close first, while the command target and the id bindings are still in place.
    views.CloseAll(nullptr);
    ViewCommands::SetTarget(nullptr);
    ViewTypeMap::Clear();
    LockableToggle::SetPrepViewId(-1);
  }
  // Puts the local player in slot 255, the any-slot, and the other player in slot 0, on side 1 of
  // map 10. The match and the connection come before the view, because opening it already sends
  // the request for step 1.
  MatchPrepView& Open(int mode = 1) {
    SetMatch(mode, 10, 1, {{kLocal, 255}, {kOther, 0}});
    Connect();
    kestrel::testing::LogCapture quiet;
    kestrel::testing::OpenViewById<MatchPrepView>(44, 0);
    return *views.GetView<MatchPrepView>();
  }
  // The first element of args is the screen's message number, such as 0 for a step change or 4 for
  // the loadout, and the payload follows it.
  void Server(const ViewArgs& args) {
    kestrel::testing::LogCapture quiet;
    views.SendToView<MatchPrepView>(args);
  }
  void ClickTab(MatchPrepView& view, int step) {
    // Steps count from 1 and kTabPaths from 0, so step 3 clicks the tab at kTabPaths[2].
    Click(Child(&view, std::string("Content/Tabs/") + MatchPrepView::kTabPaths[step - 1] + "/Graphic"));
  }
  /// Shows steps 1 and 2 and 3 as the server would answer them.
  void ReachStepThree() {
    Server({0, StepChange(kLocal, true, 1)});
    Server({0, StepChange(kLocal, true, 2)});
    // Step 3 comes up with the loadout, message 4. A step change to 3 would leave the screen on
    // step 2.
    Server({4, std::make_shared<net::Lobby1023Request>()});
  }
};

TEST_F(MatchPrepViewTest, TheFirstStepIsAskedForOnceAndShownWhenTheServerAgrees) {
  MatchPrepView& view = Open();
  // The request has gone out but no step view is open until the server's answer arrives.
  EXPECT_EQ(view.requestState(), MatchPrepView::kAwaiting);
  EXPECT_FALSE(view.currentStepType().has_value()) << "nothing shown before the answer";
  EXPECT_NE(views.GetView<MatchRosterView>(), nullptr);
  EXPECT_EQ(views.GetView<MatchRosterView>()->GetLayer(), MatchPrepView::kRosterLayer);
  EXPECT_NE(views.GetView<OverlayView>(), nullptr) << "the overlay opens outside mode 3";
  EXPECT_EQ(LockableToggle::GetPrepViewId(), MatchPrepView::kViewId);

  Server({0, StepChange(kLocal, true, 1)});
  EXPECT_EQ(view.currentStepType(), std::optional<std::type_index>(typeid(SlotAssignView)));
  EXPECT_EQ(view.state()->highestStep, 1);
  EXPECT_EQ(view.title()->text(), "Slots");
  EXPECT_TRUE(view.tab(1)->selected());
  EXPECT_TRUE(view.tab(1)->interactable());
  // Tabs open up to highestStep, which is 1 here, so tab 2 still refuses clicks.
  EXPECT_FALSE(view.tab(2)->interactable());

  const auto sent = Sent(1);
  ASSERT_EQ(Tags(sent), std::vector<int>{1015});
  EXPECT_EQ(Body<net::Lobby1015Request>(sent[0]).GetField0(), 1);
}

TEST_F(MatchPrepViewTest, QuickTabClicksSendOneRequestAndTheShownStepNone) {
  MatchPrepView& view = Open();
  ReachStepThree();
  ASSERT_EQ(view.currentStepType(), std::optional<std::type_index>(typeid(LoadoutStepView)));
  ASSERT_EQ(Sent(1).size(), 1u) << "step 1 only: the others were shown as the server sent them";

  ClickTab(view, 3);  // shown already: nothing
  ClickTab(view, 1);
  ClickTab(view, 2);  // awaiting the answer to the first: ignored
  // Sent accumulates: the later list still has the opening request for step 1 at index 0, and the
  // click on tab 1 at index 1. A request from the click on tab 2 would have made it three.
  Sent(2);
  const auto sent = Sent(0);
  ASSERT_EQ(sent.size(), 2u) << "one new request";
  EXPECT_EQ(Body<net::Lobby1015Request>(sent[1]).GetField0(), 1);
}

TEST_F(MatchPrepViewTest, AnotherPlayersStepOnlyReachesTheReport) {
  MatchPrepView& view = Open();
  Server({0, StepChange(kLocal, true, 1)});
  int announced = 0;
  auto& report = *battle::CurrentObjectHolder::GetInstance().GetReport();
  // Adding to the current value keeps the handlers already subscribed to the report; assigning the
  // new callback alone would drop them.
  report.MemberValueChanged = report.MemberValueChanged + Callback<int32_t, int32_t>([&](int32_t id, int32_t) {
                                announced = id;
                              });
  // The other player's change goes to the report, which raises MemberValueChanged with that
  // player's id, while the screen stays on the local player's step 1.
  Server({0, StepChange(kOther, true, 2)});
  EXPECT_EQ(announced, kOther);
  EXPECT_EQ(view.state()->currentStep, 1);
  Server({0, StepChange(kLocal, false, 2)});
  EXPECT_EQ(view.state()->currentStep, 1) << "an unset flag is ignored";
}

TEST_F(MatchPrepViewTest, StepThreeWaitsForTheLoadoutAndTheHighestStepOnlyGrows) {
  MatchPrepView& view = Open();
  Server({0, StepChange(kLocal, true, 1)});
  // Instead of showing step 3, the screen asks for the loadout with request 1022. The answer, a
  // 1023 handed over as message 4, is what moves currentStep to 3.
  Server({0, StepChange(kLocal, true, 3)});
  EXPECT_EQ(view.state()->currentStep, 1) << "step 3 is shown with the loadout";
  auto sent = Sent(2);
  EXPECT_EQ(Tags(sent), (std::vector<int>{1015, 1022}));

  auto loadout = std::make_shared<net::Lobby1023Request>();
  loadout->SetField0(1001);
  Server({4, loadout});
  EXPECT_EQ(view.state()->currentStep, 3);
  EXPECT_EQ(view.state()->loadout.type1Id, 1001) << "the loadout view had the data";

  // Going back lowers currentStep from 3 to 2 but leaves highestStep at 3, which is why tab 3
  // stays open.
  Server({0, StepChange(kLocal, true, 2)});
  EXPECT_EQ(view.state()->currentStep, 2);
  EXPECT_EQ(view.state()->highestStep, 3);
  EXPECT_TRUE(view.tab(3)->interactable());
  EXPECT_FALSE(views.GetView<CharacterSelectView>()->state() == nullptr) << "step 2 has the state";
  EXPECT_NE(views.GetView<CharacterSelectView>()->source(), nullptr);
}

TEST_F(MatchPrepViewTest, BadStepsAndClicksAreRefused) {
  MatchPrepView& view = Open();
  {
    kestrel::testing::LogCapture log;
    view.OnTabClicked(1);
    EXPECT_EQ(log.Errors(), 1u) << "no step shown yet";
    // Sent directly and not through Server, so that no second LogCapture is in effect while this
    // one counts. Errors() adds up over the scope: one for the early click, one for step 7.
    views.SendToView<MatchPrepView>({0, StepChange(kLocal, true, 7)});
    EXPECT_EQ(log.Errors(), 2u) << "the server's step 7 is logged";
  }
  // A message number with nothing after it throws out of SendToView, unlike a bad step from the
  // server, which is logged.
  EXPECT_THROW(views.SendToView<MatchPrepView>({2}), std::out_of_range);
  Server({0, StepChange(kLocal, true, 1)});
  // Steps start at 1, so 0 is refused as a caller's mistake with an exception.
  EXPECT_THROW(view.SelectStep(0), std::invalid_argument);
  Server({0, StepChange(kLocal, true, 4)});
  EXPECT_FALSE(view.nextButtonObject()->activeSelf()) << "hidden on the last step";
  kestrel::testing::LogCapture log;
  // Calls the handler directly, since the button is hidden on step 4; even then it logs an error
  // because no step follows.
  view.OnNextClicked();
  EXPECT_EQ(log.Errors(), 1u);
}

// The lobby's pushes reach the screen, its roster and its steps through the
// hub by the ids of the view id table.
TEST_F(MatchPrepViewTest, LobbyPushesReachTheScreenAndItsLoadoutStepByTheirIds) {
  // The hub finds its receivers by view id, and the fixture binds just the screen and the overlay,
  // so the roster and the two steps need their ids here.
  ViewTypeMap::Bind<LoadoutStepView>(43);
  ViewTypeMap::Bind<MatchRosterView>(45);
  ViewTypeMap::Bind<SlotAssignView>(46);
  MatchPrepView& view = Open();
  // Ties the hub subscription to the scope: a failed ASSERT returns early from the test, and the
  // destructor still unsubscribes. It also runs before the fixture closes the views.
  struct Subscribed {
    Subscribed() { battle::LobbyPushHub::GetInstance().Subscribe(); }
    ~Subscribed() { battle::LobbyPushHub::GetInstance().Unsubscribe(); }
  } hub;
  // Broadcasts with the message tag as the event id and a raw pointer as the payload, so the
  // message has to outlive the call.
  auto push = [](int tag, net::TaggedMessage& m) {
    kestrel::testing::LogCapture quiet;
    EventMessenger::Broadcast<net::TaggedMessage*>(tag, &m);
  };

  // The temporary shared_ptr lives until the end of the full expression, which keeps the message
  // alive for the whole broadcast.
  push(1016, *StepChange(kLocal, true, 1));
  EXPECT_EQ(view.currentStepType(), std::optional<std::type_index>(typeid(SlotAssignView)));
  push(1016, *StepChange(kLocal, true, 2));
  ASSERT_EQ(view.state()->currentStep, 2);

  net::Lobby1023Request loadout;
  loadout.SetField0(1001);
  loadout.SetField1({Weapon(1001, {}), Weapon(1004, {})});
  push(1023, loadout);
  EXPECT_EQ(view.currentStepType(), std::optional<std::type_index>(typeid(LoadoutStepView)))
      << "the loadout data opens the loadout step through the screen";
  EXPECT_EQ(view.state()->loadout.type1Id, 1001);

  net::Lobby1025Request change;
  // Field 0 is set, field 1 is 0 and field 2 carries the new weapon. The first weapon goes from
  // 1001 to 1004, and selectedId follows it.
  change.SetField0(true);
  change.SetField1(0);
  change.SetField2(1004);
  push(1025, change);
  EXPECT_EQ(view.state()->loadout.type1Id, 1004) << "the change reaches the loadout step";
  EXPECT_EQ(view.state()->loadout.selectedId, 1004);

  // A member's entry (1021: player, character, first weapon) and the marked player (1072: mode, player)
  // reach the screen's state in the lobby's own message forms.
  net::Lobby1021Request entry;
  entry.SetField0(kLocal);
  entry.SetField1(2);
  entry.SetField2(1001);
  push(1021, entry);
  EXPECT_EQ(view.state()->loadout.characterId, 2);
  // The weapon was 1004 after the change above, so 1001 shows that the entry overwrote it.
  EXPECT_EQ(view.state()->loadout.type1Id, 1001);
  net::Lobby1072Request marked;
  marked.SetField0(0);
  marked.SetField1(kOther);
  push(1072, marked);
  EXPECT_EQ(view.state()->markedPlayer.GetValue(), kOther);
  // Field 1 still names the other player; the mode in field 0 alone decides between setting the
  // mark (0) and clearing it (1).
  marked.SetField0(1);
  push(1072, marked);
  EXPECT_FALSE(view.state()->markedPlayer.HasValue()) << "mode 1 clears the mark";
}

TEST_F(MatchPrepViewTest, ModeThreeOpensNoOverlayAndMessagesSetTheTitleAndHideParts) {
  MatchPrepView& view = Open(3);
  EXPECT_EQ(views.GetView<OverlayView>(), nullptr);
  // Message 8 carries a text id for the title, 7 hides the tabs and 9 the whole content. The tabs
  // are checked before message 9, so the result belongs to message 7.
  Server({8, 51407});
  EXPECT_EQ(view.title()->text(), LanguageManager::GetInstance().GetText(51407));
  Server({7});
  EXPECT_FALSE(Child(&view, "Content/Tabs")->activeSelf());
  Server({9});
  EXPECT_FALSE(Child(&view, "Content")->activeSelf());
}

TEST_F(MatchPrepViewTest, TheModeButtonSendsScriptEvent107WithTheMode) {
  auto init = script::LuaHost::GetInstance().Init();
  // Init hands back an enumerator, which has to be stepped before the host is used for scripts.
  init->MoveNext();
  // NotifyWithTable exists before LuaCallbacks::Init runs. It appends each table it receives to
  // seen, where the test counts the events and reads their fields.
  script::LuaHost::GetInstance().DoString("seen = {} function NotifyWithTable(t) seen[#seen + 1] = t end", "=boot");
  script::LuaCallbacks::Init();
  MatchPrepView& view = Open();
  engine::PointerEventData click;
  Child(&view, "Content/ModeButton")->GetComponent<engine::Button>()->OnPointerClick(click);
  auto r = script::LuaHost::GetInstance().DoString("return #seen, seen[1].id, seen[1].modeId", "=check");
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsInteger(), MatchPrepView::kModeEvent);
  // The mode is 1, the default of Open.
  EXPECT_EQ(r[2].AsInteger(), 1);
  // The host is a singleton, so it is released here rather than left loaded for later tests.
  script::LuaHost::GetInstance().Release();
}

TEST(MatchPrepStateBuild, SlotsComeFromTheMapLayoutAndMembersFromTheFirstSide) {
  config::testing::ScopedSampleTables tables;
  // Twelve layout values give side 1 two slots. With the any-slot entry in front that makes three
  // entries, so slot s sits at index s + 1: the member with slot 1 is found in entries[2].
  config::ConfigTables::GetConfigTable54()->GetRow(10)->SetGroupLayoutA(config::IntArray(std::vector<int32_t>(12, 0)));
  net::Lobby1014Request m;
  m.SetField2(10);
  m.SetField3(1);
  auto side = std::make_shared<net::LobbyRecord105>();
  side->SetField1(1);
  auto member = std::make_shared<net::LobbyRecord108>();
  member->SetField0(9);
  member->SetField3(1);
  side->SetField3({member});
  m.SetField5(side);
  // The report may be null; the slots and members then come from the message and the map table
  // alone.
  auto state = MatchPrepView::BuildState(m, nullptr);
  ASSERT_EQ(state->slots.entries.size(), 3u);
  EXPECT_EQ(state->slots.entries[0]->slotIndex, SlotEntry::kAnySlot);
  EXPECT_EQ(state->slots.entries[1]->slotIndex, 0);
  EXPECT_EQ(state->slots.entries[2]->slotIndex, 1);
  ASSERT_EQ(state->slots.entries[2]->members.size(), 1u);
  EXPECT_EQ(state->slots.entries[2]->members[0]->playerId, 9);
  EXPECT_EQ(state->sideKind, 1);
  EXPECT_EQ(state->mapId, 10);

  side->SetField1(2);
  m.SetField3(2);
  state = MatchPrepView::BuildState(m, nullptr);
  EXPECT_EQ(state->slots.entries.size(), 2u) << "side 2 reads column 13 (14 values) and has no any-slot entry";
  EXPECT_TRUE(state->modeFlag == false);
}

}  // namespace
}  // namespace kestrel::ui::testing
