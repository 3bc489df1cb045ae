// What the loopback lobby answers a signed-in player beside the sign-in, as
// the client's managers and its scripts take it: the party's seat table with
// its ready switch, the prompts' switch and acknowledgement, the reward claims.
#include <gtest/gtest.h>

#include <algorithm>

#include "SessionFixture.h"
#include "app/boot/ClientBoot.h"
#include "app/boot/GameScriptApi.h"
#include "app/boot/HintBinding.h"
#include "app/boot/ViewIdTable.h"
#include "app/session/LobbyDataManagers.h"
#include "config/tables/reward_tables.gen.h"
#include "net/lobby/lobby.gen.h"
#include "session/RewardTrackManager.h"
#include "session/ServerDataManagers.h"
#include "session/TimedPromptQueue.h"
#include "engine/SerializedAsset.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/UIRoot.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/battle/FloatingTextList.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintHandlers.h"
#include "ui/panels/hints/HintPool.h"

namespace kestrel::app::testing {
namespace {

class LobbyExtrasTest : public SessionTest {
 protected:
  void SetUp() override {
    GameScriptApi::Register();  // the scripts' lobby message listeners
    SessionTest::SetUp();
  }
  void TearDown() override {
    PartySlots::GetInstance().Reset();
    session::PlayerInfoCache::GetInstance().Clear();
    SessionTest::TearDown();
  }
  void SignIn() {
    peer_.EnableSignIn({});
    Login().SetToken("t");
    Connect();
    ASSERT_TRUE(PumpUntil([] { return Login().GetState() == LoginManager::kSignedIn; }));
  }
  size_t Count(int tag) const {
    const std::vector<int> sent = Sent();
    return static_cast<size_t>(std::count(sent.begin(), sent.end(), tag));
  }
  static peers::LobbyPeer::PartyScript Party(int64_t own) {
    peers::LobbyPeer::PartyScript party;
    party.name = "Squad";
    party.playerId = own;
    party.seats = {{1, 1001, "Sample", 12, false}, {3, 1002, "Marten", 9, true}};
    return party;
  }
};

// The scripts hand the pushed table to the slots, as the sample lobby does.
constexpr const char* kPartyPanel = R"(
  Tables = 0
  ScriptApi.AddListenerObject(408, function(m) PartySlots.Load(m:GetField0()) Tables = Tables + 1 end)
)";

TEST_F(LobbyExtrasTest, ThePartysTableReachesTheSlotsAndTheReadySwitchComesBackInTheNextTable) {
  script::LuaHost::GetInstance().DoString(kPartyPanel, "test");
  peer_.EnableLobbyExtras({}, Party(1001));
  ASSERT_NO_FATAL_FAILURE(SignIn());
  peer_.PushParty();
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("Tables") == 1; }));
  EXPECT_EQ(ScriptText("PartySlots.GetPartyName()"), "Squad");
  EXPECT_EQ(ScriptInt("PartySlots.OccupiedCount()"), 2);
  EXPECT_EQ(ScriptInt("PartySlots.GetOwnSlotNumber()"), 1);
  EXPECT_EQ(ScriptInt("PartySlots.GetSlotPlayer(3)"), 1002);
  EXPECT_EQ(ScriptInt("PartySlots.GetSeatRecord(3).Flag"), 1);
  EXPECT_EQ(ScriptInt("PartySlots.GetSlotPlayer(2)"), 0);
  EXPECT_EQ(ScriptText("PlayerInfoCache.TryGet(1002).Name"), "Marten");

  // The switch asks for ready; the lobby's next table seats the player ready, then not ready again.
  for (bool ready : {true, false}) {
    const size_t before = peer_.Requests().size();
    script::LuaHost::GetInstance().DoString("PartyRequests.ToggleReady()", "test");
    const int64_t tables = ScriptInt("Tables");
    ASSERT_TRUE(PumpUntil([&] { return ScriptInt("Tables") == tables + 1; })) << ready;
    auto* asked = dynamic_cast<net::Lobby404Request*>(LastRequest(404, before).get());
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->GetField0(), ready);
    EXPECT_EQ(PartySlots::GetInstance().GetOwnSlot().ready, ready);
    EXPECT_EQ(ScriptInt("PartySlots.GetSeatRecord(3).Flag"), 1) << "the mate's seat stays as it was";
  }
}

// The party's event the lobby starts once the player's switch is taken (415) reaches the slots
// with its value, and a member's leave (416) ends it; each change is one script event. The seat
// table's settings read back as the lobby sent them.
TEST_F(LobbyExtrasTest, ThePartysEventStartsWithTheSwitchAndALeaveEndsIt) {
  auto changes = [] {
    return ScriptInt("(function() local n = 0 for _, d in ipairs(Seen.dispatch) do if d.name == 'PartyActiveChanged' "
                     "then n = n + 1 end end return n end)()");
  };
  script::LuaHost::GetInstance().DoString(kPartyPanel, "test");
  for (int64_t leaver : {int64_t{0}, int64_t{1002}}) {
    SCOPED_TRACE(leaver);
    PartySlots::GetInstance().Reset();
    script::LuaHost::GetInstance().DoString("Tables = 0", "test");
    peers::LobbyPeer::PartyScript party = Party(1001);
    party.settings = {3, 1, 2, 0, 5};
    party.eventValue = 7;
    party.eventObject = 70;
    party.leaver = leaver;
    peer_.EnableLobbyExtras({}, party);
    if (Login().GetState() != LoginManager::kSignedIn) ASSERT_NO_FATAL_FAILURE(SignIn());
    const int64_t before = changes();
    peer_.PushParty();
    ASSERT_TRUE(PumpUntil([] { return ScriptInt("Tables") == 1; }));
    EXPECT_EQ(ScriptText("string.format('%d/%d/%d/%d/%d', PartySlots.GetValueA(), PartySlots.GetValueB(), "
                         "PartySlots.GetValueC(), PartySlots.GetValueD(), PartySlots.GetValueE())"),
              "3/1/2/0/5");
    EXPECT_EQ(ScriptInt("PartySlots.IsActive() and 1 or 0"), 0);
    script::LuaHost::GetInstance().DoString("PartyRequests.ToggleReady()", "test");
    const int64_t expected = leaver == 0 ? 1 : 2;
    ASSERT_TRUE(PumpUntil([&] { return changes() == before + expected; }));
    if (leaver == 0) {
      EXPECT_EQ(ScriptInt("PartySlots.IsActive() and 1 or 0"), 1);
      EXPECT_EQ(ScriptInt("PartySlots.GetActiveValue()"), 7);
    } else {
      ASSERT_TRUE(PumpUntil([] { return ScriptInt("Tables") == 3; }));
      EXPECT_EQ(ScriptInt("PartySlots.IsActive() and 1 or 0"), 0);
      EXPECT_EQ(ScriptInt("PartySlots.GetActiveValue()"), 0) << "the table after the leave loads afresh";
    }
  }
}

// With the ready switch taken the lobby asks the members still seated to confirm the party's
// match: their lists (loaded by the scripts, the own player first), each member's confirmation
// in seat order (each marked once in the roster), then the lists cleared.
TEST_F(LobbyExtrasTest, TheReadySwitchAsksTheSeatedMembersToConfirmAndClearsTheListsOnceAllDid) {
  script::LuaHost::GetInstance().DoString(kPartyPanel, "test");
  script::LuaHost::GetInstance().DoString(R"(
    Confirms = { asked = {}, marks = {}, cleared = 0 }
    ScriptApi.AddListenerObject(411, function(m)
      ConfirmRoster.Load(m)
      for i = 0, ConfirmRoster.Count() - 1 do Confirms.asked[#Confirms.asked + 1] = ConfirmRoster.GetPlayerAt(i, true) end
    end)
    ScriptApi.AddListenerObject(413, function(m) Confirms.marks[#Confirms.marks + 1] = m:GetField0() end)
    ScriptApi.AddListenerObject(414, function() Confirms.cleared = Confirms.cleared + 1 end)
  )", "test");
  peers::LobbyPeer::PartyScript party = Party(1001);
  party.seats.push_back({4, 1003, "Wren", 5, false});
  party.leaver = 1003;
  peer_.EnableLobbyExtras({}, party);
  ASSERT_NO_FATAL_FAILURE(SignIn());
  peer_.PushParty();
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("Tables") == 1; }));
  script::LuaHost::GetInstance().DoString("PartyRequests.ToggleReady()", "test");
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("Confirms.cleared") == 1; }));
  EXPECT_EQ(ScriptText("table.concat(Confirms.asked, ',')"), "1001,1002") << "the member who left is not asked";
  EXPECT_EQ(ScriptText("table.concat(Confirms.marks, ',')"), "1001,1002");
  EXPECT_EQ(ScriptInt("(function() local n = 0 for _, d in ipairs(Seen.dispatch) do if d.name == 'RosterConfirmed' "
                      "then n = n + 1 end end return n end)()"),
            2);
  EXPECT_EQ(ConfirmRoster::GetInstance().Count(), 0) << "the clearing empties the roster";
}

constexpr int kHintListViewId = 37;

engine::Ref<engine::GameObject> SamplePrefab(const std::string& path) {
  auto asset = engine::SerializedAsset::ReadFile(kestrel::testing::SourceDir() / "data" / "Resources" / (path + ".prefab"));
  if (!asset) return nullptr;
  auto roots = asset->Instantiate();
  return roots.empty() ? nullptr : roots.front();
}

// A member's leave as the lobby sends it (416, then the table without them):
// the party's hint naming them shows on the hint list view the sample data
// opens, in the slot of its group, and the view's close takes its handler away.
TEST_F(LobbyExtrasTest, AMembersLeaveShowsItsHintOnTheHintListViewFromTheSampleData) {
  config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  config::ConfigTables::LoadAllTables();
  ClientBoot::RegisterTypes();
  ui::UIRoot::SetPrefabSource({[](const std::string& path) { return SamplePrefab(path); }, nullptr});
  ui::UIRoot::Get()->CreateLayer(5, "Layer5", false, false);
  ui::ViewTypeMap::Clear();
  ViewIdTable::Install();
  ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&ui::ViewManager::GetInstance()));
  auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
  const std::string banner = std::string(ui::HintPresenterPool::kPrefabFolder) + "hint_banner";
  engine::Ref<engine::GameObject> bannerPrefab = SamplePrefab(banner);
  ASSERT_TRUE(bannerPrefab);
  assets->assets[banner] = engine::Ref<engine::Object>(bannerPrefab.get());
  session::AssetProvider::GetInstance().SetSource(assets);

  kestrel::testing::LogCapture log;  // earlier tests of a whole run may leave a battle link's errors: only hints count
  script::LuaHost::GetInstance().DoString(kPartyPanel, "test");
  peers::LobbyPeer::PartyScript party = Party(1001);
  party.leaver = 1002;
  peer_.EnableLobbyExtras({}, party);
  ASSERT_NO_FATAL_FAILURE(SignIn());
  ui::ViewCommands::Open(kHintListViewId, 5, {});
  auto* view = ui::ViewManager::GetInstance().GetView<ui::HintListView>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->presenter(), nullptr);
  peer_.PushParty();
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("Tables") == 1; }));
  script::LuaHost::GetInstance().DoString("PartyRequests.ToggleReady()", "test");
  ASSERT_TRUE(PumpUntil([&] { return ScriptInt("Tables") == 3 && !view->presenter()->entities().empty(); }));
  EXPECT_EQ(ScriptInt("PartySlots.OccupiedCount()"), 1);
  EXPECT_EQ(ScriptInt("PartySlots.GetSlotPlayer(3)"), 0);
  const auto& shown = view->presenter()->entities();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->Request().Id, app::PartyRequests::kLeftHint);
  ASSERT_TRUE(shown[0]->View());
  EXPECT_EQ(shown[0]->View()->transform()->parent()->gameObject()->name(), "2") << "the party hints' slot";
  EXPECT_EQ(log.Count(engine::LogType::Error, "hint"), 0u) << log.Dump();
  // The activities page's claimed-reward hint goes to the same list.
  OpenHintBinding(script::LuaHost::GetInstance().State());
  EXPECT_EQ(ScriptInt("HintCenter.Show(3200) and 1 or 0"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "hint"), 0u) << log.Dump();

  ui::ViewCommands::Close(kHintListViewId);
  EXPECT_EQ(ui::HintCenter::GetHandler(ui::HintListView::kHintType), nullptr);
  EXPECT_EQ(ScriptInt("HintCenter.Show(3200) and 1 or 0"), 0) << "no list, no hint";
  ui::HintCenter::Show(app::PartyRequests::kLeftHint, std::nullopt, ui::HintCenter::kNoDuration, false, {"Marten"});
  EXPECT_EQ(log.Count(engine::LogType::Error, "hint"), 0u) << log.Dump();

  ui::ViewManager::GetInstance().CloseAll();
  ui::ViewCommands::SetTarget(nullptr);
  ui::UIRoot::SetPrefabSource({});
  ui::ViewTypeMap::Clear();
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

TEST_F(LobbyExtrasTest, ASwitchFromAPlayerWithoutASeatIsRefusedAndNoTableFollows) {
  script::LuaHost::GetInstance().DoString(kPartyPanel, "test");
  peer_.EnableLobbyExtras({}, Party(4242));  // the lobby's party does not seat this client's player
  ASSERT_NO_FATAL_FAILURE(SignIn());
  peer_.PushParty();
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("Tables") == 1; }));
  PartyRequests& requests = PartyRequests::GetInstance();
  const int answers = requests.ReceivedCount(404);
  script::LuaHost::GetInstance().DoString("PartyRequests.ToggleReady()", "test");
  ASSERT_TRUE(PumpUntil([&] { return requests.ReceivedCount(404) == answers + 1; }));
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(ScriptInt("Tables"), 1);
  EXPECT_FALSE(PartySlots::GetInstance().GetOwnSlot().ready);
}

// The party panel's buttons: the search of either kind (with the stored int), a member's move, the
// party's match (behind the wait view) and the leave reach the lobby, and its answers reach the
// scripts; the panel empties the own seat itself, one slot event, which a party without a name refuses.
TEST_F(LobbyExtrasTest, ThePanelsSearchMoveMatchAndLeaveReachTheLobbyAndTheirAnswersComeBack) {
  script::LuaHost::GetInstance().DoString(kPartyPanel, "test");
  script::LuaHost::GetInstance().DoString(R"(
    Answers = {}
    for _, tag in ipairs({ 401, 402, 403, 409 }) do
      ScriptApi.AddListenerObject(tag, function(m)
        local fields = { m:GetField0() }
        if tag == 402 then fields[2], fields[3] = m:GetField1(), m:GetField2() end
        Answers[#Answers + 1] = tag .. ":" .. table.concat(fields, "/")
      end)
    end
    SlotEvents = function()
      local n = 0
      for _, d in ipairs(Seen.dispatch) do if d.name == 'PartySlotChanged' then n = n + 1 end end
      return n
    end
  )", "test");
  peers::LobbyPeer::PartyScript party = Party(1001);
  party.eventValue = 7;
  peer_.EnableLobbyExtras({}, party);
  ASSERT_NO_FATAL_FAILURE(SignIn());
  peer_.PushParty();
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("Tables") == 1; }));
  session::ServerDataManagerB& regions = session::ServerDataManagerB::GetInstance();
  const bool wasAuto = regions.GetAutoSelect();
  const int wasRegion = regions.GetStoredInt();
  regions.SetRaw(false, 5);  // the searches carry the chosen region
  const size_t from = peer_.Requests().size();
  script::LuaHost::GetInstance().DoString(
      "PartyRequests.SendKind1() PartyRequests.SendKind2() PartyRequests.Send402(3, 2) PartyRequests.Send409() "
      "PartyRequests.Send403()",
      "test");
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("#Answers") == 5; }));
  EXPECT_EQ(ScriptText("table.concat(Answers, ' ')"), "401:1 401:2 402:0/3/2 409:7 403:0");
  std::vector<std::string> searches;
  for (const auto& r : peer_.Requests()) {
    if (auto* search = dynamic_cast<net::Lobby401Request*>(r.body.get()))
      searches.push_back(std::to_string(search->GetField0()) + "/" + std::to_string(search->GetField1()));
  }
  EXPECT_EQ(searches, (std::vector<std::string>{"5/1", "5/2"}));
  regions.SetRaw(wasAuto, wasRegion);
  ASSERT_NE(LastRequest(409, from), nullptr);
  EXPECT_EQ(ScriptText("Seen.views[#Seen.views].key"), "WaitView");
  EXPECT_EQ(ScriptInt("Seen.views[#Seen.views].layer"), 10);

  script::LuaHost::GetInstance().DoString("PartySlots.ClearSlot(PartySlots.GetOwnSlotNumber())", "test");
  EXPECT_EQ(ScriptInt("SlotEvents()"), 1);
  EXPECT_EQ(ScriptInt("PartySlots.GetSlotPlayer(1)"), 0);
  EXPECT_EQ(ScriptInt("PartySlots.OccupiedCount()"), 1);
  PartySlots::GetInstance().Reset();
  script::LuaHost::GetInstance().DoString("PartySlots.ClearSlot(3)", "test");
  EXPECT_EQ(ScriptInt("SlotEvents()"), 1) << "a party without a name takes no seat change";
}

// A contact's card: asked for with the wait view up and the holder keeping whose card it is; the
// lobby's answer carries the contact's record, and the scripts run the kept callback once. A player
// who is no contact is answered with a refusal and no record.
TEST_F(LobbyExtrasTest, AContactsCardComesWithItsRecordAndRunsTheKeptCallbackOnce) {
  peers::LobbyPeer::SocialScript social;
  social.contacts = {{2001, "Osprey", 1, false}};
  peer_.EnableSocial(social);
  script::LuaHost::GetInstance().DoString(R"(
    Cards, Runs = {}, 0
    ScriptApi.AddListenerObject(108, function(m)
      local profile = m:GetField2()
      Cards[#Cards + 1] = LobbyCallbackHolder.GetValue() .. ":" .. m:GetField0() .. ":" ..
        (profile and profile:GetField0() or "none")
      LobbyCallbackHolder.RunPending()
      LobbyCallbackHolder.RunPending()
    end)
  )", "test");
  ASSERT_NO_FATAL_FAILURE(SignIn());
  for (int64_t id : {int64_t{2001}, int64_t{4242}}) {
    script::LuaHost::GetInstance().DoString(
        "LobbyCallbackHolder.SetValue(" + std::to_string(id) + ") LoginManager.Send108(" + std::to_string(id) +
            ", function() Runs = Runs + 1 end)",
        "test");
    EXPECT_EQ(ScriptText("Seen.views[#Seen.views].key"), "WaitView");
    const int64_t cards = ScriptInt("#Cards");
    ASSERT_TRUE(PumpUntil([&] { return ScriptInt("#Cards") == cards + 1; })) << id;
  }
  EXPECT_EQ(ScriptText("table.concat(Cards, ' ')"), "2001:0:Osprey 4242:1:none");
  EXPECT_EQ(ScriptInt("Runs"), 2) << "once per card";
  // A callback that is not a function is refused before anything is sent.
  const size_t before = peer_.Requests().size();
  script::LuaArgs refused = script::LuaHost::GetInstance().DoString(
      "return pcall(LoginManager.Send108, 2001, 5)", "test");
  ASSERT_FALSE(refused.empty());
  EXPECT_FALSE(refused[0].AsBoolean());
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(LastRequest(108, before), nullptr);
}

TEST_F(LobbyExtrasTest, ThePromptsSwitchOnOrOffAndADismissedPromptIsAcknowledged) {
  ASSERT_NO_FATAL_FAILURE(SignIn());
  // The sign-in's own ask goes unanswered: it must reach the peer before the switch is installed.
  ASSERT_TRUE(PumpUntil([&] { return Count(145) == 1; }));
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    script::LuaHost::GetInstance().DoString(R"(
      Notices = 0
      PromptQueue = { OnPromptSelected = function() end, OnPromptNotify = function() Notices = Notices + 1 end,
                      PollPromptCode = function() end }
    )", "test");
    session::TimedPromptQueue& prompts = session::TimedPromptQueue::GetInstance();
    prompts.Subscribe();
    prompts.BindScriptFunctions();
    peers::LobbyPeer::SessionDataScript data;
    data.promptSwitch = on;
    peer_.EnableLobbyExtras(data, {});
    const size_t asked = Count(145);
    prompts.Request();
    ASSERT_TRUE(PumpUntil([&] { return Count(145) == asked + 1; }));
    // The lobby's answer crosses the loopback socket: wait for it, not for a count of frames.
    (void)PumpUntil([&] { return prompts.IsEnabled() == on && ScriptInt("Notices") == (on ? 1 : 0); });
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(prompts.IsEnabled(), on);
    EXPECT_EQ(ScriptInt("Notices"), on ? 1 : 0);

    // The screen's prompt: its time runs only while the lobby has the prompts on.
    script::LuaHost::GetInstance().DoString(
        "TimedPromptQueue.Enqueue('Season ends', 2, 1099, 0.5) TimedPromptQueue.TakeHead()", "test");
    prompts.Tick(1.0f);
    EXPECT_EQ(prompts.IsTimerDone(), on);
    if (!on) continue;
    const size_t acks = Count(1125);
    script::LuaHost::GetInstance().DoString("TimedPromptQueue.ConsumeOne() TimedPromptQueue.SendAck()", "test");
    ASSERT_TRUE(PumpUntil([&] { return Count(1125) == acks + 1; }));
    EXPECT_EQ(prompts.GetCurrentCount(), 1);
    EXPECT_FALSE(prompts.IsTimerDone());
  }
  session::TimedPromptQueue::GetInstance().Subscribe();
}

TEST_F(LobbyExtrasTest, AClaimTheLobbyConfirmsMarksTheEntryClaimedAndARefusedOneChangesNothing) {
  config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  config::ConfigTables::LoadAllTables();
  session::RewardTrackManager& track = session::RewardTrackManager::GetInstance();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  struct Case {
    int64_t result;
    int32_t stateAfter;
  };
  for (const Case c : {Case{0, session::kRewardClaimed}, Case{3, session::kRewardClaimable}}) {
    SCOPED_TRACE(c.result);
    auto state = std::make_shared<net::Lobby1110Response>();
    auto record = std::make_shared<net::LobbyRecord215>();
    record->SetField0(1);  // the sample table's first slot task
    record->SetField1(1);
    record->SetField2(1);
    record->SetField3(session::kRewardClaimable);
    state->SetField0({record});
    peers::LobbyPeer::SessionDataScript data;
    data.rewardTrack = state;
    data.rewardClaimResult = c.result;
    peer_.EnableRewardTrack(data);
    peer_.EnableLobbyExtras(data, {});
    track.Reset();
    track.RequestState();
    ASSERT_TRUE(PumpUntil([&] { return track.IsReady(); }));
    ASSERT_EQ(track.Levels().size(), 1u);
    int claimed = 0;
    track.Claimed = [&](int32_t) { ++claimed; };
    const size_t claims = Count(1112);
    script::LuaHost::GetInstance().DoString("RewardTrackManager.Claim(1)", "test");
    ASSERT_TRUE(PumpUntil([&] { return Count(1112) == claims + 1; }));
    // The answer comes after the request reached the peer: on a busy machine that takes more than a few frames.
    if (c.result == 0) EXPECT_TRUE(PumpUntil([&] { return claimed == 1; }));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(track.Levels()[0].State, c.stateAfter);
    EXPECT_EQ(claimed, c.result == 0 ? 1 : 0);
    track.Claimed = nullptr;
  }
}

}  // namespace
}  // namespace kestrel::app::testing
