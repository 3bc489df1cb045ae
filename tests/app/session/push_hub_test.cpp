// The lobby push hub over the loopback lobby peer: what each push leaves in
// the holders, what reaches the scripts (the fixture's OnGameFlow records
// every session event as {name, values...}), and the match assignment's
// acknowledgement and delay.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "app/boot/AppContext.h"
#include "battle/DelayedCall.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/BattleManager.h"
#include "battle/match/LobbyPushHub.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/lobby.gen.h"
#include "app/session/MatchResultHandler.h"
#include "app/session/TeamSources.h"
#include "ui/MatchSummaryView.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "session/FlowNames.h"
#include "session/LobbyCountdown.h"
#include "session/MatchInfo.h"
#include "session/SessionHolders.h"
#include "session/ValueHolders.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "util/TeamRegistry.h"

namespace kestrel::app::testing {
namespace {

using battle::LobbyPushHub;

// Builds one side of a match push. Field 2 is ten times `value`, so a test can tell which of the
// two fields a holder took: Side(0, 3, {2001}) carries 3 and 30. Members get an id and nothing
// else.
std::shared_ptr<net::LobbyRecord105> Side(int64_t key, int64_t value, std::vector<int64_t> ids) {
  auto side = std::make_shared<net::LobbyRecord105>();
  side->SetField0(key);
  side->SetField1(value);
  side->SetField2(value * 10);
  std::vector<std::shared_ptr<net::LobbyRecord108>> members;
  for (int64_t id : ids) {
    members.push_back(std::make_shared<net::LobbyRecord108>());
    members.back()->SetField0(id);
  }
  side->SetField3(members);
  return side;
}

// The hub and the holders it fills are singletons, so TearDown puts back what a push may have
// changed. The base SetUp runs first because Connect needs its peer, and the base TearDown runs
// last.
class PushHubTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    battle::DelayedCall::Clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    // The client's own requests go out once it counts as signed in.
    net::NetSend::SetSignedInSource([] { return true; });
  }
  void TearDown() override {
    // A match assignment still waiting for its delay would otherwise complete during a later test.
    battle::DelayedCall::Clear();
    battle::CurrentObjectHolder::GetInstance().Reset();
    LobbyPushHub::GetInstance().Reset();
    session::LobbyStateHolder::GetInstance().Reset();
    session::SideHolder::GetInstance().Reset();
    session::LobbyCountdownData::GetInstance().SetRemaining(0);
    session::MatchInfo::GetInstance().SetModeValue(0);
    SessionTest::TearDown();
  }
  /// Pushes and waits until the hub has received one more of the tag.
  void Deliver(int tag, net::TaggedMessage& push) {
    // Some pushes leave no event and change no holder, so the hub's own count is the sign of
    // arrival. It is read before the push. Callers wrap the call in ASSERT_NO_FATAL_FAILURE, since
    // a fatal assertion in a helper ends the helper and not the test.
    const int before = LobbyPushHub::GetInstance().ReceivedCount(tag);
    peer_.Push(tag, &push);
    ASSERT_TRUE(PumpUntil([&] { return LobbyPushHub::GetInstance().ReceivedCount(tag) == before + 1; }));
  }
  static int64_t Events() { return ScriptInt("#Seen.game"); }
  // Lua's # gives the index of the last entry, and element 1 of an entry is the event's name. The
  // payload, if there is one, is element 2.
  static std::string LastEvent() { return ScriptText("Seen.game[#Seen.game][1]"); }
  bool SentTag(int tag) const {
    for (int t : Sent())
      if (t == tag) return true;
    return false;
  }
  static void SetFlow(const char* name) { GameApp::GetInstance().SetFlowState(std::string(name)); }
  // Leaves field 0, the flag that rebuilds the team table, and field 4, the countdown in seconds,
  // for the tests to set. Side key 1 has members 1001 and 1002, side key 2 has 2001.
  static void FillAssignment(net::Lobby1014Request& push) {
    push.SetField1(2);
    push.SetField2(501);
    push.SetField3(77);
    push.SetField5(Side(1, 1, {1001, 1002}));
    push.SetField6(Side(2, 2, {2001}));
  }
};

TEST_F(PushHubTest, RoomStatusNotifiesOnChangesAndTheRoomPushAlways) {
  net::Lobby1004Request room;
  room.SetField0(11);
  room.SetField1(12);
  room.SetField3(3);
  room.SetField5(99);
  const int64_t before = Events();
  // The room's field 3 becomes the held status, 3, which the two 1081 pushes further down are
  // measured against.
  ASSERT_NO_FATAL_FAILURE(Deliver(1004, room));
  // The holder's notice, then the forward with its payload.
  EXPECT_EQ(Events(), before + 2);
  EXPECT_EQ(LastEvent(), LobbyPushHub::EventName(1004));
  EXPECT_EQ(ScriptInt("Seen.game[#Seen.game][2].Data.Field0"), 11);
  EXPECT_EQ(ScriptText("Seen.game[#Seen.game - 1][1]"), session::LobbyStateHolder::kStatusEvent);
  EXPECT_EQ(session::LobbyStateHolder::GetInstance().GetIdC(), 99);
  ASSERT_NO_FATAL_FAILURE(Deliver(1004, room));
  EXPECT_EQ(Events(), before + 4) << "1004 notifies even with the status held";

  // Unlike 1004, a 1081 push is not forwarded, so it adds at most the holder's own notice. Status
  // 3 is already held and the count stays at +4; status 4 is new and takes it to +5.
  net::Lobby1081Request status;
  status.SetField0(3);
  ASSERT_NO_FATAL_FAILURE(Deliver(1081, status));
  EXPECT_EQ(Events(), before + 4) << "the status is held already";
  status.SetField0(4);
  ASSERT_NO_FATAL_FAILURE(Deliver(1081, status));
  EXPECT_EQ(Events(), before + 5);
  EXPECT_EQ(session::LobbyStateHolder::GetInstance().GetStatus(), 4);
}

TEST_F(PushHubTest, AnAssignmentIsAcknowledgedAtOnceOutsideTheBattleFlow) {
  SetFlow(session::FlowNames::kA);
  net::Lobby1014Request push;
  FillAssignment(push);
  ASSERT_NO_FATAL_FAILURE(Deliver(1014, push));
  EXPECT_EQ(LastEvent(), LobbyPushHub::kMatchAssignedEvent);
  ASSERT_NE(battle::CurrentObjectHolder::GetInstance().GetReport(), nullptr);
  EXPECT_EQ(session::MatchIdHolder::GetInstance().Get(), 501);
  // GetSide takes a position and not a side's key: 1 gives the second side, built with key 2,
  // where 2001 is.
  EXPECT_EQ(session::MatchTeamsHolder::GetInstance().GetSide(1).members.count(2001), 1u);
  // The acknowledgement goes out through the client's normal sending, so frames are pumped until
  // the peer has it. It can leave because SetUp made the client count as signed in.
  EXPECT_TRUE(PumpUntil([this] { return SentTag(LobbyPushHub::kAssignAckTag); }));
}

// Only a flagged assignment (tag 0 is 1) rebuilds the application's team table from its two sides,
// replacing what an earlier room left there.
TEST_F(PushHubTest, AFlaggedAssignmentRebuildsTheTeamTableFromItsSides) {
  SetFlow(session::FlowNames::kA);
  util::TeamRegistry::SetSources(std::make_shared<TeamSources>());  // the current match, as the game wires it
  util::TeamRegistry& teams = AppContext::GetInstance().GetTeamRegistry();
  net::Lobby1014Request push;
  FillAssignment(push);
  push.SetField0(1);
  // Three members here, one in the next push: the size of the first team tells which assignment
  // the table was built from.
  push.SetField5(Side(1, 1, {1001, 1002, 1003}));
  ASSERT_NO_FATAL_FAILURE(Deliver(1014, push));
  EXPECT_EQ(teams.GetTeams().First().size(), 3u);
  EXPECT_EQ(teams.GetTeams().Second().size(), 1u);
  EXPECT_EQ(teams.GetTeams().Second().count(2001), 1u);
  push.SetField0(0);
  push.SetField5(Side(1, 1, {1001}));
  ASSERT_NO_FATAL_FAILURE(Deliver(1014, push));
  EXPECT_EQ(teams.GetTeams().First().size(), 3u) << "an assignment without the flag leaves the table";
  // The same sides as in the push before, now with the flag, so the drop from 3 to 1 comes from
  // the flag alone.
  push.SetField0(1);
  ASSERT_NO_FATAL_FAILURE(Deliver(1014, push));
  EXPECT_EQ(teams.GetTeams().First().size(), 1u) << "the next flagged one replaces the table";
  // PushHubTest's TearDown does not touch the team table or its sources, so the test puts both
  // back itself.
  teams.Reset();
  util::TeamRegistry::SetSources(nullptr);
}

// The preparation screen reads the assignment's report through the holder:
// sides, members by id, the own entry, the choices' windows.
TEST_F(PushHubTest, TheScriptsReadTheAssignmentsReportItsSidesEntriesAndOpenChoices) {
  SetFlow(session::FlowNames::kA);
  session::PlayerData& player = session::PlayerData::GetInstance();
  const int64_t playerBefore = player.GetPlayerId();
  // GetLocalEntry looks up the signed-in player, so the id has to match a member of the
  // assignment. The earlier id is put back at the end.
  player.SetPlayerId(1001);
  net::Lobby1014Request push;
  FillAssignment(push);
  // 75 seconds lie well inside the second minute, so the text is "1m" even if a little time passes
  // before the script reads the countdown.
  push.SetField4(75);
  push.GetField5()->GetField3()[0]->SetField2("Sample");
  push.GetField5()->GetField3()[1]->SetField3(4);
  // A choice has an id and a window with an opening and a closing value. A window of 0 and 0
  // counts as open, and an opening of -1 as never open.
  auto choice = [](int64_t id, int64_t opens, int64_t closes) {
    auto c = std::make_shared<net::LobbyRecord214>();
    c->SetField0(id);
    c->SetField1(opens);
    c->SetField2(closes);
    return c;
  };
  // Open now, never open, open now: the open ones sort first by id.
  push.SetField7({choice(2, 0, 0), choice(1, -1, 0), choice(7, 0, 0)});
  ASSERT_NO_FATAL_FAILURE(Deliver(1014, push));
  kestrel::testing::LogCapture log;
  // Read is filled before the valid ApplyToReport call, so `teammate` holds the pushed value 4 and
  // `applied` the new one, 6. The first list of pairs goes to the first side, the second to the
  // second. A pair without its value, { 1002 }, raises a script error, which pcall turns into
  // false.
  script::LuaHost::GetInstance().DoString(R"(
    local report = CurrentObjectHolder.GetReport()
    local rules = MatchChoiceRules.Create(report)
    local first, second = report.FirstSide, report.SecondSide
    local own = report:GetLocalEntry()
    Read = {
      map = CurrentObjectHolder.GetCurrent():GetField2(),
      countdown = MatchChoiceRules.FormatDuration(math.floor(report.CountdownSeconds)),
      sides = string.format("%d/%d/%d %s | %d/%d %s", first.Status, first.Value, first.SideValueA,
        table.concat(first:GetMemberIds(), " "), second.Status, second.Value, table.concat(second:GetMemberIds(), " ")),
      teammate = first:GetMemberValue(1002),
      own = own.Name .. " " .. own.Value,
      choices = rules.FirstChoiceId .. ": " .. table.concat(report:GetChoiceIds(), " "),
      open = (rules:IsOpen(2) and "2" or "") .. (rules:IsOpen(7) and "7" or "") .. (rules:IsOpen(1) and "1" or ""),
      stranger = first:GetMemberValue(9999),
      strangerEntry = report:FindEntry(9999) == nil,
      badPairs = not pcall(CurrentObjectHolder.ApplyToReport, { { 1002 } }, {}),
    }
    CurrentObjectHolder.ApplyToReport({ { 1002, 6 } }, { { 2001, 3 } })
    Read.applied = report.FirstSide:GetMemberValue(1002) .. " " .. report.SecondSide:GetMemberValue(2001)
  )", "test");
  EXPECT_EQ(ScriptInt("Read.map"), 501);
  EXPECT_EQ(ScriptText("Read.countdown"), "1m");
  // The first side was built with value 1, so its third number is 1 * 10. The second side's part
  // leaves that number out.
  EXPECT_EQ(ScriptText("Read.sides"), "1/1/10 1001 1002 | 2/2 2001");
  EXPECT_EQ(ScriptInt("Read.teammate"), 4);
  EXPECT_EQ(ScriptText("Read.own"), "Sample 1");
  // The sorted order is 2, 7, 1: the two open choices by id, then the closed one. The first is
  // read from the rules, and GetChoiceIds lists the other two.
  EXPECT_EQ(ScriptText("Read.choices"), "2: 7 1");
  EXPECT_EQ(ScriptText("Read.open"), "27");
  // An id that is on neither side reads as -1 and is logged, while FindEntry gives nil for it.
  EXPECT_EQ(ScriptInt("Read.stranger"), -1);
  EXPECT_TRUE(ScriptInt("Read.strangerEntry and 1 or 0") == 1);
  EXPECT_TRUE(ScriptInt("Read.badPairs and 1 or 0") == 1);
  EXPECT_EQ(ScriptText("Read.applied"), "6 3");
  EXPECT_GE(log.Errors(), 1u) << "an unknown member is logged";
  // Once cleared, the holder hands the scripts nil and not an empty report.
  battle::CurrentObjectHolder::GetInstance().ClearReport();
  EXPECT_EQ(ScriptInt("CurrentObjectHolder.GetReport() == nil and 1 or 0"), 1);
  player.SetPlayerId(playerBefore);
}

TEST_F(PushHubTest, AnAssignmentGivesTheMatchItsModeValueAndStartsTheLobbyCountdownItsTextShows) {
  SetFlow(session::FlowNames::kA);
  auto go = engine::GameObject::Create("countdown");
  go->AddComponent<engine::Text>();
  auto text = go->AddComponent<session::CountdownText>();
  // Nothing drives the engine's component loop here, so Awake and Update are called by hand.
  // CountdownText writes to the Text on the same object, which is why that one is added first.
  text->Awake();
  text->Update();
  EXPECT_EQ(go->GetComponent<engine::Text>()->text(), "") << "no countdown before the assignment";

  net::Lobby1014Request push;
  FillAssignment(push);
  push.SetField4(65);
  ASSERT_NO_FATAL_FAILURE(Deliver(1014, push));
  EXPECT_EQ(session::MatchInfo::GetInstance().GetModeValue(), 77);
  const float left = session::LobbyCountdownData::GetInstance().GetRemainingSeconds();
  // The countdown runs from the push on, so the time left is checked as a range, over 60 and up to
  // 65 seconds. The text is compared up to "01:0" for the same reason: the last digit may already
  // have moved.
  EXPECT_GT(left, 60.0f);
  EXPECT_LE(left, 65.0f);
  text->Update();
  EXPECT_EQ(go->GetComponent<engine::Text>()->text().substr(0, 4), "01:0");

  push.SetField4(-3);
  ASSERT_NO_FATAL_FAILURE(Deliver(1014, push));
  EXPECT_EQ(session::LobbyCountdownData::GetInstance().GetRemainingSeconds(), 0.0f) << "a negative count stops it";
  text->Update();
  // The end takes two updates: the first shows zero, the second empties the text. Checking after a
  // single update would see just one of the two states.
  EXPECT_EQ(go->GetComponent<engine::Text>()->text(), "00:00") << "the count ends on zero";
  text->Update();
  EXPECT_EQ(go->GetComponent<engine::Text>()->text(), "") << "and then clears";
  engine::Object::DestroyImmediate(go);
}

TEST_F(PushHubTest, AnAssignmentInTheBattleFlowCompletesLaterWithoutAcknowledgement) {
  kestrel::testing::FrameDriver game;
  // The delayed call is measured against the engine's time, which this driver advances, so the
  // exact frame in which the assignment completes can be chosen.
  game.NewPlayer();
  battle::DelayedCall::Clear();  // its clock starts on the new player's
  SetFlow(session::FlowNames::kD);
  net::Lobby1014Request push;
  FillAssignment(push);
  ASSERT_NO_FATAL_FAILURE(Deliver(1014, push));
  // While the completion waits, the flow is held and no report exists yet. Both change together
  // once the delay is over.
  EXPECT_TRUE(Flow().GetHoldFlag());
  EXPECT_EQ(battle::CurrentObjectHolder::GetInstance().GetReport(), nullptr);
  game.Frame(0.05);
  battle::DelayedCall::Tick();
  EXPECT_EQ(battle::CurrentObjectHolder::GetInstance().GetReport(), nullptr) << "not before 0.1 s";
  // The two frames add up to 0.15 s, past the delay of 0.1 s, so this Tick runs the completion.
  game.Frame(0.1);
  battle::DelayedCall::Tick();
  EXPECT_NE(battle::CurrentObjectHolder::GetInstance().GetReport(), nullptr);
  EXPECT_FALSE(Flow().GetHoldFlag());
  EXPECT_EQ(LastEvent(), LobbyPushHub::kMatchAssignedEvent);
  // A message that must not be sent cannot be waited for, so a few frames pass first to give a
  // wrong acknowledgement time to reach the peer.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(SentTag(LobbyPushHub::kAssignAckTag));
}

TEST_F(PushHubTest, TheMatchStartTakesTheOwnSideByItsKeyAndForwardsByFlow) {
  SetFlow(session::FlowNames::kA);
  // Set beforehand so that the check below can see the match start clear it.
  session::ServerStatusManager::GetInstance().SetStatusReset(true);
  net::Lobby1029Request start;
  start.SetField0(502);
  start.SetField2(77000);
  start.SetField4("final");
  start.SetField6(Side(0, 3, {2001}));
  start.SetField7(Side(1, 4, {1001}));
  ASSERT_NO_FATAL_FAILURE(Deliver(1029, start));
  const session::SideHolder& sides = session::SideHolder::GetInstance();
  // The holder takes field 2 of a side, hence 4 * 10 for the own side and 3 * 10 for the other.
  EXPECT_EQ(sides.First().value, 40) << "tag 7 is the own side when tag 6's key is not 1";
  EXPECT_EQ(sides.Second().value, 30);
  EXPECT_EQ(sides.GetValueA(), 30);
  EXPECT_EQ(session::CarriedValue::GetInstance().Get(), 77000);
  EXPECT_EQ(LobbyPushHub::GetInstance().GetLastMatchText(), "final");
  EXPECT_FALSE(session::ServerStatusManager::GetInstance().IsStatusReset());
  EXPECT_EQ(LastEvent(), LobbyPushHub::EventName(1029));
  EXPECT_EQ(ScriptInt("Seen.game[#Seen.game][2].Data.Field2"), 77000);

  // A flow not named does nothing.
  const int64_t events = Events();
  // Holders and scripts get no new event in such a flow, but the team registry is still filled, as
  // RoomPushesFillTheTeamRegistry shows.
  SetFlow("Elsewhere");
  ASSERT_NO_FATAL_FAILURE(Deliver(1029, start));
  EXPECT_EQ(Events(), events);

  // Without its second side only the text and the id are kept.
  kestrel::testing::LogCapture log;
  SetFlow(session::FlowNames::kA);
  net::Lobby1029Request half;
  half.SetField0(503);
  half.SetField4("half");
  // Key 1 would make this the own side with value 90. Since tag 7 is absent the sides are not
  // replaced, and the own value stays 40 from the push before; one error is logged.
  half.SetField6(Side(1, 9, {1001}));
  ASSERT_NO_FATAL_FAILURE(Deliver(1029, half));
  EXPECT_EQ(session::MatchIdHolder::GetInstance().Get(), 503);
  EXPECT_EQ(sides.First().value, 40);
  EXPECT_EQ(Events(), events);
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(PushHubTest, AMatchStartInTheSignInFlowPutsTheLobbySessionToLostAndItReconnects) {
  SetFlow(session::FlowNames::kB);
  net::Lobby1029Request start;
  start.SetField0(502);
  start.SetField6(Side(1, 3, {1001}));
  start.SetField7(Side(2, 4, {2001}));
  const int64_t events = Events();
  // Read before the push, so that a further accept can be told from the connection SetUp made.
  const int accepts = peer_.AcceptCount();
  ASSERT_EQ(Machine().GetState(), 0);
  ASSERT_NO_FATAL_FAILURE(Deliver(1029, start));
  EXPECT_EQ(Machine().GetState(), 2) << "lost, then a reconnect window";
  // Still connected but not signed in when the window closes: the connection is made again.
  now_ += Machine().GetTimeout() + 0.1;
  EXPECT_TRUE(PumpUntil([&] { return peer_.AcceptCount() > accepts; })) << "the lobby connection is made again";
  EXPECT_EQ(Events(), events) << "nothing is forwarded in the sign-in flow";
}

TEST_F(PushHubTest, RosterUpdatesNeedStatusSixAndBadPushesAreLoggedNotFatal) {
  net::Lobby1044Request roster;
  ASSERT_NO_FATAL_FAILURE(Deliver(1044, roster));  // status 0: nothing, not even a view event

  kestrel::testing::LogCapture log;
  // The push has no room list. That costs one error naming the message type, and the connection
  // stays up.
  net::Lobby1059Request empty;
  ASSERT_NO_FATAL_FAILURE(Deliver(1059, empty));
  EXPECT_EQ(log.Errors(), 1u) << "an empty room list";
  EXPECT_TRUE(log.Contains("Lobby1059Request"));
  EXPECT_TRUE(Lobby().IsConnected());
}

TEST_F(PushHubTest, RoomPushesFillTheTeamRegistry) {
  util::TeamRegistry& teams = AppContext::GetInstance().GetTeamRegistry();
  teams.Clear();
  // With a flow that is not named nothing is forwarded, which leaves the registry as the effect to
  // look at.
  SetFlow("Elsewhere");
  net::Lobby1029Request start;
  start.SetField6(Side(0, 3, {2001}));
  start.SetField7(Side(1, 4, {1001, 1002}));
  ASSERT_NO_FATAL_FAILURE(Deliver(1029, start));
  // The registry keeps the order of the push: tag 6's side is first although its key is 0.
  // SideHolder differs, as it puts the side with key 1 first.
  EXPECT_EQ(teams.GetTeams().First().count(2001), 1u) << "the start's first listed side fills the first";
  EXPECT_EQ(teams.GetTeams().Second().size(), 2u);

  net::Lobby1037Request ready;
  ready.SetField0(3);
  ready.SetField1(2001);
  ASSERT_NO_FATAL_FAILURE(Deliver(1037, ready));
  // A ready push finds its member by the id in field 1, whichever side the member is on.
  EXPECT_TRUE(teams.FindMemberState(2001)->flag);
  net::Lobby155Request mark;
  mark.SetField0(1001);
  mark.SetField1(true);
  ASSERT_NO_FATAL_FAILURE(Deliver(155, mark));
  EXPECT_TRUE(teams.FindEntry(1001)->lastFlag);

  // A record list replaces the registry's content and does not add to it: 3001 is found afterwards
  // and 2001 is gone.
  net::Lobby1031Request records;
  auto record = std::make_shared<net::LobbyRecord104>();
  record->SetField0(3001);
  record->SetField1(12);
  records.SetField0({record});
  ASSERT_NO_FATAL_FAILURE(Deliver(1031, records));
  ASSERT_NE(teams.FindEntry(3001), nullptr) << "the records replace the sides";
  EXPECT_EQ(teams.FindEntry(3001)->counters[0], 12);
  EXPECT_EQ(teams.FindEntry(2001), nullptr);
  teams.Clear();
}

// A member's value (1019) goes to its side's list and tells the report's listeners; the member's
// items, which its entry push (1021) set, stay.
TEST_F(PushHubTest, AMembersValueChangesItsSideListAndKeepsItsItems) {
  SetFlow(session::FlowNames::kA);
  net::Lobby1014Request assignment;
  FillAssignment(assignment);
  ASSERT_NO_FATAL_FAILURE(Deliver(1014, assignment));
  // The report is held by the test from here on, and the pushes below change this same object, so
  // their effects are read from it directly.
  const auto report = battle::CurrentObjectHolder::GetInstance().GetReport();
  ASSERT_NE(report, nullptr);
  net::Lobby1021Request entry;
  entry.SetField0(2001);
  entry.SetField1(4);
  entry.SetField3({51, 52});
  ASSERT_NO_FATAL_FAILURE(Deliver(1021, entry));
  std::vector<std::pair<int32_t, int32_t>> told;
  Callback<int32_t, int32_t> listener([&](int32_t id, int32_t value) { told.emplace_back(id, value); });
  // Adding to the present callback keeps the listeners already on the report; a plain assignment
  // would drop them.
  report->SideMemberValueChanged = report->SideMemberValueChanged + listener;

  net::Lobby1019Request value;
  value.SetField0(2001);
  value.SetField1(3);
  ASSERT_NO_FATAL_FAILURE(Deliver(1019, value));
  // The value is read from the side's member list and the items from the member's entry. The two
  // are separate places, which is why the value push can leave 51 and 52 alone.
  EXPECT_EQ(report->GetSecondSide()->FindMember(2001)->Value, 3);
  EXPECT_EQ(report->FindEntry(2001)->ItemIds, (std::vector<int32_t>{51, 52}));
  EXPECT_EQ(told, (std::vector<std::pair<int32_t, int32_t>>{{2001, 3}}));

  // A value for nobody of the match changes nothing and tells nobody.
  value.SetField0(9999);
  ASSERT_NO_FATAL_FAILURE(Deliver(1019, value));
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(PushHubTest, AfterUnsubscribeNoTagReachesTheHub) {
  LobbyPushHub& hub = LobbyPushHub::GetInstance();
  hub.Unsubscribe();
  const int before = hub.ReceivedCount(1060);
  net::Lobby1060Request notice;
  peer_.Push(1060, &notice);
  // If the hub still handled 1008, the lobby state's value would become 9.
  net::Lobby1008Request value;
  value.SetField0(9);
  peer_.Push(1008, &value);
  // The region list handler also takes 1081: once it has, the pushes before it have arrived too.
  net::Lobby1081Request marker;
  marker.SetField0(5);
  peer_.Push(1081, &marker);
  ASSERT_TRUE(PumpUntil([] { return session::LobbyStateHolder::GetInstance().GetStatus() == 5; }));
  EXPECT_EQ(hub.ReceivedCount(1060), before);
  EXPECT_NE(session::LobbyStateHolder::GetInstance().GetValue(), 9);
  // The hub is shared by the whole process, and the other tests rely on it being subscribed.
  hub.Subscribe();
}


// Stands in for the real screens and keeps the data of each OnShow call, so the size of `shown`
// tells how often a view was shown.
class ShownView : public ui::BaseView {
 public:
  void OnShow(const std::any& data) override { shown.push_back(data); }
  std::vector<std::any> shown;
};
// The type map and the view manager tell views apart by C++ type, so each number makes a separate
// type with the same behaviour.
template <int N>
class ResultView final : public ShownView {};

class MatchResultTest : public PushHubTest {
 protected:
  void SetUp() override {
    PushHubTest::SetUp();
    // The handler names a layer and a view for each screen. The layers are created, the view names
    // bound to the test's types and those types registered before the view commands get their
    // target, so a command finds all of it in place.
    views_.root->CreateLayer(MatchResultHandler::kEndLayer, "End", false, false);
    views_.root->CreateLayer(MatchResultHandler::kSummaryLayer, "Summary", false, false);
    views_.root->CreateLayer(MatchResultHandler::kBackdropLayer, "Backdrop", false, false);
    ui::ViewTypeMap::Clear();
    ui::ViewTypeMap::Bind<ResultView<0>>(MatchResultHandler::kEndView);
    ui::ViewTypeMap::Bind<ResultView<1>>(MatchResultHandler::kBackdropView);
    ui::ViewTypeMap::Bind<ResultView<2>>(MatchResultHandler::kSummaryView);
    views.RegisterView<ResultView<0>>("End");
    views.RegisterView<ResultView<1>>("Backdrop");
    views.RegisterView<ResultView<2>>("Summary");
    ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&views));
  }
  void TearDown() override {
    // The views close first, while the layers and the type map they were opened with still exist.
    views.CloseAll(nullptr);
    ui::ViewCommands::SetTarget(nullptr);
    ui::ViewTypeMap::Clear();
    PushHubTest::TearDown();
  }
  ui::ViewManager& views = ui::ViewManager::GetInstance();
};

TEST_F(MatchResultTest, TheEndPresenterOpensTheEndScreenAndReportsItsSummary) {
  net::ConnectionHolder& holder = net::ConnectionHolder::GetInstance();
  Step(holder.Init());
  // The record lists the own score first. Side 1 is also the first block of the summary, so 2 and
  // 1 keep their order; for side 2 they would change places.
  holder.GetSessionInfo()->SetSide(1);
  auto record = std::make_shared<net::LobbyRecord111>();
  record->SetField0(2);
  record->SetField1(1);
  std::shared_ptr<battle::IRoundEndPresenter> presenter = MatchResultHandler::EndPresenter();
  std::vector<std::shared_ptr<void>> reported;
  presenter->Show(record, [&](std::shared_ptr<void> object) { reported.push_back(std::move(object)); });
  EXPECT_TRUE(ui::ViewCommands::IsVisible(MatchResultHandler::kEndView));
  EXPECT_TRUE(ui::ViewCommands::IsVisible(MatchResultHandler::kSummaryView));
  ASSERT_EQ(reported.size(), 1u);
  // The presenter reports its object untyped. The cast relies on it being the MatchSummaryData
  // that was shown.
  const auto& summary = *std::static_pointer_cast<ui::MatchSummaryData>(reported[0]);
  EXPECT_EQ(summary.first, 2);
  EXPECT_EQ(summary.second, 1);
  EXPECT_EQ(summary.outcome, 1);
  const auto& shown = std::any_cast<const ui::ViewArgs&>(views.GetView<ResultView<2>>()->shown.at(0));
  EXPECT_EQ(std::any_cast<const ui::MatchSummaryData&>(shown.at(0)).first, 2) << "the summary shown is the one reported";

  // Without its record the presenter shows and reports nothing.
  kestrel::testing::LogCapture log;
  // A null record logs one error, and the callback is not run.
  presenter->Show(nullptr, [&](std::shared_ptr<void> object) { reported.push_back(std::move(object)); });
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(reported.size(), 1u);
  holder.Release();
}

TEST_F(MatchResultTest, TheMatchResultInABattleOpensTheEndViewAndTheSummaryOfTheSidesScores) {
  net::ConnectionHolder& holder = net::ConnectionHolder::GetInstance();
  Step(holder.Init());
  holder.GetSessionInfo()->SetSide(2);
  auto result = [](int32_t own, int32_t other) {
    auto push = std::make_shared<net::Lobby1032Request>();
    auto record = std::make_shared<net::LobbyRecord111>();
    record->SetField0(own);
    record->SetField1(other);
    push->SetField0(record);
    return push;
  };
  // The result goes to MatchResultHandler and is counted there, so the fixture's Deliver, which
  // waits on the push hub, would not see it.
  auto deliver = [&](net::TaggedMessage& push) {
    const int before = MatchResultHandler::GetInstance().ReceivedCount(1032);
    peer_.Push(1032, &push);
    ASSERT_TRUE(PumpUntil([&] { return MatchResultHandler::GetInstance().ReceivedCount(1032) == before + 1; }));
  };

  // Outside the battle the result is only kept.
  SetFlow("Hall");
  auto first = result(1, 0);
  // The handler has counted the result by now, so the missing summary is due to the flow and not
  // to a push still under way.
  ASSERT_NO_FATAL_FAILURE(deliver(*first));
  EXPECT_FALSE(ui::ViewCommands::IsVisible(MatchResultHandler::kSummaryView));

  // Side 2 won 3 to 1: the first block is side 1, so the numbers read 1, 3.
  SetFlow(session::FlowNames::kD);
  auto won = result(3, 1);
  ASSERT_NO_FATAL_FAILURE(deliver(*won));
  EXPECT_TRUE(ui::ViewCommands::IsVisible(MatchResultHandler::kEndView));
  EXPECT_TRUE(ui::ViewCommands::IsVisible(MatchResultHandler::kBackdropView));
  auto* summary = views.GetView<ResultView<2>>();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->GetLayer(), MatchResultHandler::kSummaryLayer);
  ASSERT_EQ(summary->shown.size(), 1u);
  const auto& args = std::any_cast<const ui::ViewArgs&>(summary->shown[0]);
  const auto& d = std::any_cast<const ui::MatchSummaryData&>(args.at(0));
  EXPECT_EQ(d.ownSide, 2);
  EXPECT_EQ(d.outcome, 2);
  EXPECT_EQ(d.first, 1);
  EXPECT_EQ(d.second, 3);
  EXPECT_EQ(d.heading, 4);
  EXPECT_EQ(d.modeId, 0);  // no battle session: no mode or map row
  EXPECT_EQ(d.entryId, 0);
  // A second result while the summary is up leaves it as it is.
  auto again = result(0, 2);
  ASSERT_NO_FATAL_FAILURE(deliver(*again));
  EXPECT_EQ(summary->shown.size(), 1u);
  holder.Release();
}

}  // namespace
}  // namespace kestrel::app::testing
