// The match result view on a manual clock, opened through the real view
// manager with its prefab made in code: the pages' count-downs, the roster
// rows, the requests its buttons send to a loopback lobby peer and the
// scoreboard's battle request to a loopback battle peer.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/RequestSender.h"
#include "config/SampleTables.h"
#include "core/AppEvent.h"
#include "core/BattleSessionInfo.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/NetworkManager.h"
#include "net/lobby/lobby.gen.h"
#include "peers/BattlePeer.h"
#include "peers/LobbyPeer.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "session/AppHooks.h"
#include "session/PlayerActionRegistry.h"
#include "session/ValueHolders.h"
#include "ResultViewTest.h"
#include "support/ViewById.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "support/PumpUntil.h"
#include "support/ResultViewPrefab.h"
#include "support/ViewStage.h"
#include "ui/LanguageManager.h"
#include "ui/PointerEventListener.h"
#include "ui/RankBadge.h"
#include "ui/ViewManager.h"
#include "ui/framework/UIColors.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/result/MatchResultView.h"
#include "ui/result/ResultTabBar.h"
#include "ui/result/RosterRows.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui {
namespace {

using V = MatchResultView;
using Go = engine::Ref<engine::GameObject>;

// The id that makes an entry the local player's: the fixture signs in with it and FillSides puts
// it on the first side.
constexpr int64_t kLocal = 7001;

// The scripts' side of the rows and the page: who has been acted on, what was run.
constexpr const char* kScripts = R"(
  acted = {}
  ran = {}
  function QueryPlayer(id) return acted[id] == true end
  function RunPlayerAction(id, name) ran[#ran + 1] = name .. ":" .. id end
  lists = nil
  opened = {}
  function OpenView(key, layer, args) opened[#opened + 1] = key .. "@" .. layer end
  function SubmitResultLists(stamp, a, b, done) lists = #a .. "/" .. #b end
)";

// The score goes into counter 0 and the three statistics behind it, the order in which entries are
// compared. The extra value 3005 is what gives a row its badge, of tier 3.
std::shared_ptr<util::TeamEntry> Entry(int64_t id, int score, int s1 = 0, int s2 = 0, int s3 = 0) {
  auto e = std::make_shared<util::TeamEntry>();
  e->id = id;
  e->name = "p" + std::to_string(id);
  e->counters[0] = score;
  e->counters[1] = s1;
  e->counters[2] = s2;
  e->counters[3] = s3;
  e->extra = 3005;
  return e;
}

class MatchResultViewTest : public testing::ResultViewTest {
 protected:
  MatchResultViewTest() : ResultViewTest(R"("52200": "Rosters", "52201": "Experience")") {
    // The identity is set before any view opens, since the rows compare their ids with it and the
    // titles and marks depend on the side.
    info().SetPlayerId(kLocal);
    info().SetColourSide(1);
    info().SetSide(1);
    auto init = script::LuaHost::GetInstance().Init();
    init->MoveNext();
    script::LuaHost::GetInstance().DoString(kScripts, "=scripts");
    script::LuaCallbacks::Init();
    // The cast throws if the payload is of another type, so an unexpected kind of event fails the
    // test instead of being passed over.
    session::AppHooks::SetAppEventPoster([this](const AppEvent& e) {
      posted.push_back(std::any_cast<VoiceMuteRequest>(e.Payload));
      return true;
    });
    kestrel::testing::UseShippedViews(stage);
  }
  ~MatchResultViewTest() override {
    // The views close first, while the registries and the script host they use still exist. The
    // lobby is taken down only if a test connected it, with the client released before its peer
    // stops.
    views.CloseAll(nullptr);
    session::HeldLobbyMessage::GetInstance().ClearMessage();
    session::PlayerActionRegistry::GetInstance().Reset();
    script::LuaHost::GetInstance().Release();
    if (lobbyConnected) {
      net::NetSend::ClearPending();
      net::NetSend::SetSignedInSource(nullptr);
      net::LobbyConnectionManager::GetInstance().Release();
      lobbyPeer.Stop();
    }
  }

  // Opens the view with arbitrary arguments, so a test can also pass an empty value and see what
  // the view does without any.
  V& Open(std::any data) {
    V* view = kestrel::testing::OpenViewById<V>(31, V::kLayer, std::move(data));
    EXPECT_NE(view, nullptr);
    return *view;
  }
  V& OpenKind(int kind) { return Open(std::any(ViewArgs{kind})); }

  /// A result with the local player and two others on the first side, one on the second.
  void FillSides() {
    auto& first = teams.GetTeams().First();
    first[kLocal] = Entry(kLocal, 30);
    first[7002] = Entry(7002, 10);
    first[7003] = Entry(7003, 20);
    teams.GetTeams().Second()[8001] = Entry(8001, 5);
    teams.SetLoaded(true);
    teams.SetOwnScore(2);
    teams.SetOtherScore(1);
    teams.SetAhead(true);
  }
  // A small gain within level 1, from 0 to 20 points. No level is reached, so no reward popup can
  // hold up the page's count-down.
  void WithExperience() {
    auto r = std::make_shared<net::LobbyRecord113>();
    r->SetField0(1);
    r->SetField1(0);
    r->SetField2(1);
    r->SetField3(20);
    teams.SetExperienceRecord(r);
  }
  // A miss at 30%. The roll's mere presence in the held message is what makes the third tab
  // appear, so this must be called before the view opens.
  void WithRoll() {
    auto result = std::make_shared<net::Lobby1032Request>();
    auto roll = std::make_shared<net::LobbyRecord107>();
    roll->SetField0(0);
    roll->SetField1(0);
    roll->SetField2(300);
    result->SetField2(roll);
    session::HeldLobbyMessage::GetInstance().SetMessage(result);
  }
  /// Frames of 0.1 s.
  void Run(float seconds) {
    // The views are stepped through the manager, as in the running game, so count-downs and pages
    // advance without the test calling the view itself.
    for (; seconds > 1e-4f; seconds -= 0.1f) {
      frames.Frame(0.1);
      views.EarlyUpdate();
    }
  }
  std::string Tab(V& view, int tab) { return view.tabBar().GetTab(tab)->GetLabel()->text(); }
  // Accepts a null reference and calls it hidden. It looks at the object's own switch, not at
  // whether its parents are active.
  static bool Shown(const Go& go) { return go && go->activeSelf(); }
  // Calls the listener directly, without a hit test, so even a hidden object can be clicked. It
  // needs a PointerEventListener on the object.
  static void Click(const Go& go) {
    engine::PointerEventData data;
    go->GetComponent<PointerEventListener>()->OnPointerClick(data);
  }

  std::vector<VoiceMuteRequest> posted;
  peers::LobbyPeer lobbyPeer;
  // Set just before connecting; it tells the destructor whether there is a lobby connection to
  // take down.
  bool lobbyConnected = false;
};

TEST_F(MatchResultViewTest, TheResultCountsDownThroughTheRostersAndTheExperienceToTheRoll) {
  FillSides();
  WithExperience();
  WithRoll();
  V& view = OpenKind(V::kMatchResult);
  EXPECT_EQ(view.stage(), 2);
  EXPECT_EQ(view.page(), 1);
  EXPECT_TRUE(Shown(view.tabBar().panelA));
  EXPECT_TRUE(Shown(view.tabBar().GetTab(3)->GetButton()->gameObject())) << "a roll was received";
  EXPECT_EQ(view.tabBar().actionButtonA->transform()->localScale().x, 0.0f) << "hidden while counting";

  std::vector<std::string> labels{Tab(view, 1)};
  // A label is stored when it changes, so the list holds the visible sequence and not one entry
  // per frame. The limit of 80 frames, 8 s, ends the loop if the page never turns.
  for (int i = 0; i < 80 && view.page() == 1; ++i) {
    Run(0.1f);
    if (labels.back() != Tab(view, 1)) labels.push_back(Tab(view, 1));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Rosters (5)", "Rosters (4)", "Rosters (3)", "Rosters (2)",
                                               "Rosters (1)", "Rosters (0)", "Rosters"}));
  EXPECT_EQ(view.page(), 2);
  // The second page does not start counting at once: it first waits for the experience fill, which
  // is why its label begins without a number.
  EXPECT_EQ(view.autoMode(), V::kWaitingForExperience);

  // The experience fill takes 1.5 s; then tab 2 counts from 4.
  std::vector<std::string> second{Tab(view, 2)};
  // The limit of 12 s leaves room for the fill and the count from 4 down to 0.
  for (int i = 0; i < 120 && view.page() == 2; ++i) {
    Run(0.1f);
    if (second.back() != Tab(view, 2)) second.push_back(Tab(view, 2));
  }
  EXPECT_EQ(second, (std::vector<std::string>{"Experience", "Experience (4)", "Experience (3)", "Experience (2)",
                                               "Experience (1)", "Experience (0)", "Experience"}));
  EXPECT_EQ(view.page(), 3);
  EXPECT_EQ(view.autoMode(), V::kNone);
}

TEST_F(MatchResultViewTest, WithoutARollTheCountEndsOnTheExperiencePage) {
  FillSides();
  WithExperience();
  V& view = OpenKind(V::kMatchResult);
  EXPECT_FALSE(Shown(view.tabBar().GetTab(3)->GetButton()->gameObject()));
  // By 6.3 s the count from 5 to 0 has run out and the page has turned. With no third page to go
  // to, the automatic mode ends here instead of waiting for the fill.
  Run(6.3f);
  EXPECT_EQ(view.page(), 2);
  EXPECT_EQ(view.autoMode(), V::kNone);
  // Longer than the fill and a second count together, so a further step would have shown by now.
  Run(10);
  EXPECT_EQ(view.page(), 2) << "no further change";
  EXPECT_EQ(Tab(view, 2), "Experience");
}

TEST_F(MatchResultViewTest, ATabTapStopsTheAdvanceAndABusyActionHoldsIt) {
  FillSides();
  WithExperience();
  V& view = OpenKind(V::kMatchResult);
  // The action starts after the view has opened with its count already at 5. The 8 s that pass are
  // longer than the whole count, yet it may not lose a single second.
  session::PlayerActionRegistry::GetInstance().SetBusy(true);
  Run(8);
  EXPECT_EQ(Tab(view, 1), "Rosters (5)") << "held while an action runs";
  session::PlayerActionRegistry::GetInstance().SetBusy(false);
  // 1.05 s takes eleven frames, since 0.05 is still left after ten. The count goes from 5 to 4, so
  // the held time is not made up for afterwards.
  Run(1.05f);
  EXPECT_EQ(Tab(view, 1), "Rosters (4)");
  // Tapping the tab that is already shown still counts as a choice by the player: the advance
  // stops and the number leaves the label.
  view.tabBar().GetTab(1)->GetButton()->onClick.Invoke();
  EXPECT_EQ(view.autoMode(), V::kNone);
  EXPECT_EQ(Tab(view, 1), "Rosters");
  Run(8);
  EXPECT_EQ(view.page(), 1);
}

TEST_F(MatchResultViewTest, TheRegistryKindChoosesTheFirstPage) {
  FillSides();
  // Kind 5 asks for the experience page first. Without a record the view logs an error and does
  // not advance; with one, below, it opens on page 2.
  teams.SetKind(5);
  {
    // The inner scope ends the capture before the later openings, so their messages are not mixed
    // with this one.
    kestrel::testing::LogCapture log;
    V& view = OpenKind(V::kMatchResult);
    EXPECT_EQ(log.Count(engine::LogType::Error, "without experience"), 1u) << log.Dump();
    EXPECT_EQ(view.autoMode(), V::kNone);
  }
  views.CloseAll(nullptr);
  // The registry is filled anew for every opening, with the kind and the record set before
  // OpenKind, because the first page is chosen while the view opens.
  FillSides();
  WithExperience();
  teams.SetKind(5);
  EXPECT_EQ(OpenKind(V::kMatchResult).page(), 2);
  views.CloseAll(nullptr);
  FillSides();
  WithExperience();
  teams.SetKind(4);
  V& rosters = OpenKind(V::kMatchResult);
  EXPECT_EQ(rosters.page(), 1);
  // Kind 4 stays on the rosters: a count of -1 means none is running, even though there is an
  // experience page to go to. The 7 s below outlast a normal count.
  EXPECT_EQ(rosters.countdown(), -1);
  Run(7);
  EXPECT_EQ(rosters.page(), 1);
}

TEST_F(MatchResultViewTest, RowsFollowTheSortedEntriesOfEachSide) {
  FillSides();
  V& view = OpenKind(V::kRosters);
  const auto& rows = view.group(1).rows();
  std::vector<int64_t> ids;
  for (const auto& row : rows) {
    // The rows are a fixed set that is reused, and spare ones are hidden. Their entries are read
    // only when shown, as a hidden row need not have one.
    if (Shown(row->root)) ids.push_back(row->entry()->id);
  }
  EXPECT_EQ(ids, (std::vector<int64_t>{kLocal, 7003, 7002})) << "larger score first; rows 3 and 4 hidden";
  EXPECT_EQ(rows[0]->scoreLabel->text(), "30");
  EXPECT_EQ(view.group(1).secondLabel->text(), "2");
  EXPECT_EQ(view.group(2).secondLabel->text(), "1");
  EXPECT_EQ(view.group(1).title->text(), "Blue");
  EXPECT_TRUE(Shown(view.tabBar().anchorA->gameObject())) << "the own side won";
  EXPECT_FALSE(Shown(view.tabBar().anchorB->gameObject()));

  // The registry's change redraws while the view is shown.
  teams.GetTeams().Second()[8002] = Entry(8002, 9);
  // Writing into the map tells nobody; the update call does, even with an empty list, and it
  // leaves the existing entries alone. The new player has 9 against 5 and moves to the first row.
  teams.UpdateFromBattleList({});
  EXPECT_EQ(view.group(2).rows()[0]->entry()->id, 8002);
  EXPECT_TRUE(Shown(view.group(2).rows()[1]->root));
}

TEST_F(MatchResultViewTest, NoArgumentsOnlyHideThePanels) {
  // An empty value carries no arguments, so no page is picked: the page stays 0, and the panel and
  // the dimmer are hidden rather than left as the prefab has them.
  V& view = Open(std::any());
  EXPECT_FALSE(Shown(view.tabBar().panelA));
  EXPECT_FALSE(Shown(view.backdrop().dimmer));
  EXPECT_EQ(view.stage(), 1);
  EXPECT_EQ(view.page(), 0);
}

TEST_F(MatchResultViewTest, TheBackdropClickClosesAndClearsTheRegistry) {
  // Dimmed or not (the result display turns the dimming off), the backdrop takes the tap.
  for (const auto& [kind, dimmed] : {std::pair{V::kRosters, true}, std::pair{V::kMatchResult, false}}) {
    SCOPED_TRACE(kind);
    FillSides();
    V& view = OpenKind(kind);
    EXPECT_EQ(Shown(view.backdrop().dimmer), dimmed);
    // Checked through the parents as well: the click target must stay reachable when the dimmer is
    // off, or the result could not be closed by a tap.
    ASSERT_TRUE(view.backdrop().clickTarget->gameObject()->activeInHierarchy());
    Click(view.backdrop().clickTarget->gameObject());
    EXPECT_EQ(views.GetView<V>(), nullptr);
    // Closing by the backdrop also empties the registry, so both passes of the loop fill it again.
    EXPECT_EQ(teams.GetCount(), 0);
    EXPECT_FALSE(teams.HasSideMark());
  }
}

TEST_F(MatchResultViewTest, ItsReleaseKeepsAnotherHoldersChangedCallback) {
  int changes = 0;
  // This callback is registered without a holder, whereas the view registers one under its own
  // address. The two must live side by side and be removed separately.
  teams.SetChangedCallback([&] { ++changes; });
  FillSides();
  V& view = OpenKind(V::kRosters);
  teams.UpdateFromBattleList({{5, 1, {0, 0, 0}}});
  EXPECT_EQ(changes, 1) << "the view's own callback sits beside the other";
  // The address is kept as a mere key for the lookup after closing; it is never followed.
  const void* viewHolder = &view;
  EXPECT_TRUE(teams.HasChangedCallback(viewHolder));
  Click(view.backdrop().clickTarget->gameObject());
  ASSERT_EQ(views.GetView<V>(), nullptr);
  EXPECT_TRUE(teams.HasChangedCallback());
  EXPECT_FALSE(teams.HasChangedCallback(viewHolder)) << "the closed view's callback goes with it";
  // The value changes from 1 to 2, and the count of 2 shows that the remaining callback still runs
  // once per update after the view has gone.
  teams.UpdateFromBattleList({{5, 2, {0, 0, 0}}});
  EXPECT_EQ(changes, 2);
  // The callback refers to a local variable, while the registry belongs to the fixture and lives
  // on through the destructor, so it is removed here.
  teams.ClearChangedCallback();
}

TEST_F(MatchResultViewTest, TheActionButtonsSendTheirLobbyRequests) {
  net::LobbyConnectionManager& lobby = net::LobbyConnectionManager::GetInstance();
  lobby.Init();
  net::NetSend::SetSignedInSource([] { return true; });
  const int port = lobbyPeer.Start();
  // Set before Connect, so the destructor cleans up even if one of the assertions below ends the
  // test early.
  lobbyConnected = true;
  lobby.Connect("127.0.0.1", port);
  ASSERT_TRUE(kestrel::testing::PumpUntil([&] { lobby.Update(); }, [&] { return lobby.IsConnected(); }));
  ASSERT_TRUE(lobbyPeer.WaitForAccepts(1));
  lobbyPeer.SetAnswerKeepAlive(false);

  FillSides();
  V& view = OpenKind(V::kRosters);
  view.tabBar().actionButtonA->onClick.Invoke();
  view.tabBar().actionButtonB->onClick.Invoke();
  // The buttons put their requests in a queue; the flush hands them to the connection, and the
  // pumping below carries them to the peer.
  net::NetSend::FlushPendingMessages();
  std::vector<int> tags;
  ASSERT_TRUE(kestrel::testing::PumpUntil([&] { lobby.Update(); }, [&] {
    // Requests() gives the whole history again, so the list is rebuilt on every poll; otherwise
    // the same request would be counted more than once.
    tags.clear();
    for (const auto& r : lobbyPeer.Requests()) {
      // Keep-alives may arrive between the two requests at any time, so they are left out before
      // order and number are compared.
      if (r.tag != net::LobbyConnectionManager::KeepAliveTag) tags.push_back(r.tag);
    }
    return tags.size() >= 2;
  }));
  EXPECT_EQ(tags, (std::vector<int>{418, 417}));
  // Lua joins the number of opened views to the first one's key and layer, so "2WaitView@10"
  // checks the count and the target in one string.
  EXPECT_EQ(script::LuaHost::GetInstance().DoString("return #opened .. opened[1]", "=q").at(0).AsString(),
            "2WaitView@10") << "each opens the wait view first";
}

TEST_F(MatchResultViewTest, TheScoreboardAsksTheBattleForItsList) {
  // The channels, the client and the peer are locals, and this session info hides the fixture's
  // own for the length of the test.
  net::MessageChannelSet channels{timers};
  BattleSessionInfo info;
  battle::BattleClient client{&channels, &info};
  peers::BattlePeer peer;
  peer.Start(peers::BattlePeer::Mode::Plain);
  channels.SetLoginAcceptedSource([] { return true; });
  channels.Connect(battle::RequestSender::Channel, "127.0.0.1", peer.Port(), &client);
  auto pump = [&](auto done) { return kestrel::testing::PumpUntil([&] { channels.UpdateAll(); }, done); };
  ASSERT_TRUE(pump([&] { return channels.IsChannelConnected(battle::RequestSender::Channel); }));
  // A connected channel is not enough: the peer must have finished the handshake before the view
  // sends its request.
  ASSERT_TRUE(peer.WaitForHandshake());
  // The view reaches the battle through this global sender, so it is set before the view opens and
  // asks for the list.
  net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels));

  FillSides();
  V& view = OpenKind(V::kScoreboard);
  EXPECT_EQ(view.stage(), 0);
  EXPECT_EQ(view.page(), 1);
  // Pumps until the peer has seen the list request, recognised by its message type among whatever
  // else came over the channel.
  const bool arrived = pump([&] {
    for (const auto& r : peer.Messages()) {
      if (dynamic_cast<const net::BattleMessage2030*>(r.message.get())) return true;
    }
    return false;
  });
  // The sender points to the local channels, so it is taken out before they go. The result is
  // checked afterwards, and the fixture later closes the view without a battle sender.
  net::NetworkManager::GetInstance().SetSender(nullptr);
  EXPECT_TRUE(arrived);
  EXPECT_FALSE(Shown(view.group(1).rows()[0]->badgeAnchor->gameObject())) << "no badges in a battle";
}

TEST_F(MatchResultViewTest, TheLocalRowIsHighlightedWithoutTogglesOrActions) {
  FillSides();
  V& view = OpenKind(V::kMatchResult);
  // By score, row 0 is the local player with 30 and row 1 is 7003 with 20; the references stay on
  // these rows while the actions below refresh them.
  const RosterRow& local = *view.group(1).rows()[0];
  const RosterRow& other = *view.group(1).rows()[1];
  EXPECT_TRUE(Shown(local.highlightObject));
  EXPECT_EQ(local.highlight->color(), UIColors::MutedBlue);
  EXPECT_FALSE(Shown(other.highlightObject));
  for (const RosterRow* row : {&local, &other}) {
    EXPECT_FALSE(Shown(row->toggleA->gameObject())) << "no toggles on the final stage";
    EXPECT_FALSE(Shown(row->toggleB->gameObject()));
    EXPECT_TRUE(Shown(row->badgeAnchor->gameObject()));
    ASSERT_TRUE(row->badge());
    // The entry's extra value is 3005, which gives tier 3.
    EXPECT_EQ(row->badge()->tier(), 3);
  }
  EXPECT_FALSE(Shown(local.scriptActionButton));
  EXPECT_FALSE(Shown(local.registryActionButton));
  EXPECT_TRUE(Shown(other.scriptActionButton)) << "the scripts have not acted on this player";
  EXPECT_FALSE(Shown(other.registryActionButton));
  // Exactly one first-row mark on the first row (the result lists nobody), none on the others.
  EXPECT_FALSE(Shown(local.firstMarkA));
  EXPECT_TRUE(Shown(local.firstMarkB));
  EXPECT_FALSE(Shown(other.firstMarkA) || Shown(other.firstMarkB));

  // The mode toggle switches the other rows to the registry action.
  view.tabBar().toggleA->SetIsOn(false);
  EXPECT_FALSE(Shown(other.scriptActionButton));
  EXPECT_TRUE(Shown(other.registryActionButton));
  session::PlayerActionRegistry::GetInstance().Add(7003);  // row 1 holds 7003
  EXPECT_FALSE(Shown(other.registryActionButton)) << "the added event refreshes the rows";
  EXPECT_FALSE(Shown(local.registryActionButton));
  // Row 2 holds 7002, who has not been added and so still has the button. The click notes the
  // target and opens the action view; nothing is carried out yet.
  Click(view.group(1).rows()[2]->registryActionButton);
  EXPECT_EQ(session::PlayerActionRegistry::GetInstance().GetPendingTarget(), 7002);
  EXPECT_EQ(script::LuaHost::GetInstance().DoString("return opened[1]", "=q").at(0).AsString(), "PlayerActionView@5");

  view.tabBar().toggleA->SetIsOn(true);
  Click(other.scriptActionButton);
  // The script's table of acted players is never filled here, so its query still answers false.
  // The button is gone because of the click itself.
  EXPECT_FALSE(Shown(other.scriptActionButton));
  EXPECT_EQ(script::LuaHost::GetInstance().DoString("return ran[1]", "=q").at(0).AsString(), "ScriptAction:7003");
  // The stub notes the length of both lists, three players on the first side and one on the
  // second.
  view.SendLists();
  EXPECT_EQ(script::LuaHost::GetInstance().DoString("return lists", "=q").at(0).AsString(), "3/1");
}

TEST_F(MatchResultViewTest, MemberTogglesComeFromTheFirstSidesMemberFlags) {
  FillSides();
  // 7003 has both member flags, which turns its second toggle on; 7002 has neither and shows it
  // off. The voice flag set for 7002 means muted and affects the other toggle.
  teams.GetTeams().First()[7003]->flag = true;
  teams.GetTeams().First()[7003]->lastFlag = true;
  teams.GetTeams().First()[7002]->voiceFlag = true;
  V& view = OpenKind(V::kRosters);
  const auto& rows = view.group(1).rows();  // local, 7003, 7002
  // A toggle's state is read from its "on" child, since it is drawn by switching children and not
  // by a toggle component.
  auto on = [](const engine::Ref<engine::RectTransform>& t) {
    return t->transform()->Find(RosterRow::kToggleOnPath)->gameObject()->activeSelf();
  };
  EXPECT_FALSE(Shown(rows[0]->toggleA->gameObject())) << "the local player";
  EXPECT_TRUE(Shown(rows[1]->toggleB->gameObject()));
  EXPECT_TRUE(on(rows[1]->toggleB)) << "flags A and D";
  EXPECT_FALSE(on(rows[2]->toggleB));
  EXPECT_TRUE(on(rows[1]->toggleA));
  EXPECT_FALSE(on(rows[2]->toggleA)) << "muted shows the off child";
  EXPECT_FALSE(Shown(view.group(2).rows()[0]->toggleA->gameObject())) << "no member state on the second side";

  // The request carries the new state, not the present one: 7002 is muted, so the click asks for
  // Muted to be false.
  Click(rows[2]->toggleA->gameObject());
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].PlayerId, 7002);
  EXPECT_FALSE(posted[0].Muted);
  // The local toggle is hidden, but the helper clicks it all the same. The row itself has to
  // refuse, so the number of posted requests stays at 1.
  Click(rows[0]->toggleA->gameObject());
  EXPECT_EQ(posted.size(), 1u) << "the local row posts nothing";

  // The kind changes while the view is open, and after one more frame the toggles are gone without
  // a new opening.
  teams.SetKind(3);
  Run(0.1f);
  EXPECT_FALSE(Shown(rows[1]->toggleA->gameObject())) << "kind 3 hides the toggles";
}

TEST_F(MatchResultViewTest, IconsComeFromTheRegistryOrTheDefault) {
  FillSides();
  // The id has no row in the tables. That leaves the icon empty and logs an error, whereas a
  // player with no id at all gets the default icon.
  teams.SetIconCharacterId(7003, 424242);
  kestrel::testing::LogCapture log;
  V& view = OpenKind(V::kRosters);
  const auto& rows = view.group(1).rows();
  EXPECT_EQ(rows[0]->icon->spriteName(), RosterRow::kDefaultIcon);
  EXPECT_EQ(rows[1]->icon->spriteName(), "") << "a character without its row";
  EXPECT_GE(log.Errors(), 1u);
}

TEST(RosterEntryOrder, EqualScoresGoByTheStatisticsThenTheLargerId) {
  // Each case moves the decision one step further down: score, then statistics, then the larger
  // id. In the third, -1 read as unsigned is the largest value there is and so beats 5.
  const struct {
    std::shared_ptr<util::TeamEntry> x, y;
    bool xFirst;
  } cases[] = {
      {Entry(1, 10), Entry(2, 9), true},
      {Entry(1, 10, 1), Entry(2, 10, 2), false},
      {Entry(1, 10, 0, 0, -1), Entry(2, 10, 0, 0, 5), true},  // statistics compare unsigned
      {Entry(1, 10), Entry(2, 10), false},
      {Entry(3, 10), Entry(2, 10), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RosterEntryComparer()(c.x, c.y), c.xFirst) << c.x->id << " vs " << c.y->id;
  }
  // Two separate entries with equal values compare as 0, so the order goes by their contents and
  // not by their addresses.
  EXPECT_EQ(RosterEntryComparer::Compare(*Entry(2, 10), *Entry(2, 10)), 0);
}

}  // namespace
}  // namespace kestrel::ui
