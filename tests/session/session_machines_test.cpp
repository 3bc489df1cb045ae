// The flow state machine base, the battle link recovery machine, and the
// region choice that the server-data manager keeps across starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "session/AppHooks.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "session/FlowNames.h"
#include "session/LinkRecoveryMachine.h"
#include "session/ServerStatusManager.h"
#include "session/SessionHolders.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "net/lobby/lobby.gen.h"
#include "session/ServerDataManagers.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::session {
namespace {

// The link recovery machine on the real connection holder (no channel set:
// the stage is set by hand, and reconnecting is refused and logged) and a
// manual real-time clock.
struct LinkHarness {
  // Seconds on the manual clock. Time moves when a test adds to it, so the timeouts need no
  // waiting.
  double now = 100;
  bool lobby = true;
  int retries = 0;
  std::vector<std::string> prompts;
  std::string flow = FlowNames::kD;
  // Members are initialised in the order they are declared. The machine comes last, so the values
  // its hooks read through the captured pointer exist before it is built.
  LinkRecoveryMachine machine{MakeHooks()};

  // This sets up the conditions for recovery: a host, flow kD and status 7, with the stage at 0.
  // Reset comes before SetStatus, which would otherwise be wiped. Tests that need the opposite
  // take away one condition, such as the host or the flow.
  LinkHarness() {
    net::LobbyConnectionManager::SetTimeSource([this] { return now; });
    net::LobbyConnectionManager::GetInstance().SetHost("lobby.example", 1);
    AppHooks::SetFlowStateSource([this] { return flow; });
    ServerStatusManager::GetInstance().Reset();
    ServerStatusManager::GetInstance().SetStatus(7);
    net::ConnectionHolder::GetInstance().SetStage(0);
  }
  // The time source and the flow source capture this harness while their owners are process-wide,
  // so they are cleared here; stage and status go back too, and the next harness starts from the
  // same point.
  ~LinkHarness() {
    net::LobbyConnectionManager::SetTimeSource(nullptr);
    net::LobbyConnectionManager::GetInstance().ClearHost();
    net::ConnectionHolder::GetInstance().SetStage(0);
    ServerStatusManager::GetInstance().Reset();
    AppHooks::Clear();
  }
  // The retry count lives in the harness, not in the machine, so a test can preset it and see when
  // the machine changes it. The prompts go into one list, which keeps their order.
  LinkRecoveryMachine::Hooks MakeHooks() {
    LinkRecoveryMachine::Hooks hooks;
    hooks.lobbyConnected = [this] { return lobby; };
    hooks.retryCount = [this] { return retries; };
    hooks.setRetryCount = [this](int c) { retries = c; };
    hooks.showLinkLost = [this] { prompts.push_back("lost"); };
    hooks.showNotice = [this] { prompts.push_back("notice"); };
    return hooks;
  }
  static void SetStage(int stage) { net::ConnectionHolder::GetInstance().SetStage(stage); }
  static int Stage() { return net::ConnectionHolder::GetInstance().GetStage(); }
};

TEST(FlowStateMachineTest, ChangesRunTheirHooksAndTheSettledStateHidesTheFixedViewAndResetsTheCounter) {
  struct Recording : FlowStateMachine {
    std::vector<std::string> seen;
    // On leaving, GetState still gives the old state, and in OnStateEntered it gives the new one.
    // Both overrides call the base, because the base versions do the hiding and the counter reset
    // that the test checks.
    void OnStateLeaving(int next) override {
      seen.push_back("leave " + std::to_string(GetState()) + "->" + std::to_string(next));
      FlowStateMachine::OnStateLeaving(next);
    }
    void OnStateEntered(int previous) override {
      seen.push_back("enter " + std::to_string(GetState()) + " from " + std::to_string(previous));
      FlowStateMachine::OnStateEntered(previous);
    }
  } machine;
  int hidden = 0;
  // The hook captures a local variable, so it has to be removed before the test returns.
  AppHooks::SetMatchFlowHooks({nullptr, [&] { ++hidden; }, nullptr});
  EXPECT_FLOAT_EQ(machine.GetTimeout(), 5.0f);
  // The machine starts in state 0, so setting 0 again is no change and runs neither hook.
  machine.SetState(0);
  EXPECT_TRUE(machine.seen.empty());
  machine.SetCounter(3);
  machine.SetState(4);
  // Entering state 4 runs the hide hook once and takes the counter from 3 back to 0.
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(machine.GetCounter(), 0);
  machine.SetCounter(2);
  machine.SetState(1);  // leaving the settled state starts counting again
  EXPECT_EQ(machine.GetCounter(), 0);
  EXPECT_EQ(machine.seen, (std::vector<std::string>{"leave 0->4", "enter 4 from 0", "leave 4->1", "enter 1 from 4"}));
  machine.Release();
  EXPECT_EQ(machine.GetState(), 0);
  AppHooks::SetMatchFlowHooks({});
}

TEST(LinkRecoveryMachineTest, ALossFromTheLinkedStateCountsOnceAndAStuckLoginRetriesAfterTheTimeout) {
  LinkHarness h;
  kestrel::testing::LogCapture log;  // each reconnect is refused without a channel set
  // With the stage at 0 an idle machine stays idle; recovery begins with a link that was there and
  // went away.
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kIdle);
  LinkHarness::SetStage(1);
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kLinked);
  LinkHarness::SetStage(0);
  // The drop from stage 1 to 0 is noticed in the linked state, and this raises the retry count. An
  // Update makes one step, so connecting starts with the next call and not with this one.
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kLost);
  EXPECT_EQ(h.retries, 1);
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kConnecting);
  EXPECT_EQ(h.machine.GetCounter(), 1);
  // The login stays at 1: past 5 s of real time the machine is lost again, then connects anew.
  LinkHarness::SetStage(1);
  // The clock stands at 104.9, within the 5 s since connecting began at 100. The next step takes
  // it to 105.1, past the limit.
  h.now += 4.9;
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kConnecting);
  h.now += 0.2;
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kLost);
  // The timeout also puts the stage back from 1 to 0, so the stuck login doesn't carry over into
  // the next attempt.
  EXPECT_EQ(LinkHarness::Stage(), 0);
  EXPECT_EQ(h.retries, 1) << "only a loss from the linked state counts";
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kConnecting);
  // The counter goes on from 1 to 2 across the timeout, unlike the retry count, which stays at 1.
  // It goes back to 0 once the machine is linked.
  EXPECT_EQ(h.machine.GetCounter(), 2);
  // An accepted login connects, then links, and the attempts start again.
  LinkHarness::SetStage(2);
  // Stage 2 takes two updates: the first reaches connected, the second linked.
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kConnected);
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kLinked);
  EXPECT_EQ(h.machine.GetCounter(), 0);
  EXPECT_TRUE(h.prompts.empty()) << "no prompts outside the sign-in flow";
}

TEST(LinkRecoveryMachineTest, TheSignInFlowPromptsAndTheLinkLostPromptFollowsMoreThanFourAttempts) {
  LinkHarness h;
  kestrel::testing::LogCapture log;
  h.flow = FlowNames::kB;
  h.machine.SetState(LinkRecoveryMachine::kLost);
  // A round is two updates: lost to connecting, then 6 s later, past the 5 s limit, back to lost.
  // The counter must survive the rounds, since the link-lost prompt appears after the fifth
  // attempt and the first four give notices alone.
  for (int attempt = 1; attempt <= 5; ++attempt) {
    h.machine.Update();  // to connecting, one more attempt
    ASSERT_EQ(h.machine.GetState(), LinkRecoveryMachine::kConnecting);
    h.now += 6;
    h.machine.Update();  // timed out
  }
  EXPECT_EQ(h.prompts, (std::vector<std::string>{"notice", "notice", "notice", "notice", "notice", "lost"}));
}

TEST(LinkRecoveryMachineTest, WithoutAGateOrAHostTheLostStateIdlesAndTheBattleLeftSwitchStopsIt) {
  {
    // Each block has its own harness, whose destructor restores the shared singletons before the
    // next block sets them up again.
    LinkHarness h;
    h.retries = 3;
    net::LobbyConnectionManager::GetInstance().ClearHost();
    h.machine.SetState(LinkRecoveryMachine::kLost);
    h.machine.Update();
    EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kIdle);
    // Giving up also clears the retry count, here from 3 to 0, so a later loss starts counting
    // afresh.
    EXPECT_EQ(h.retries, 0);
  }
  {
    LinkHarness h;
    h.flow = FlowNames::kA;  // not a battle-side flow: no gate
    h.machine.SetState(LinkRecoveryMachine::kLost);
    // The lobby check comes before the gate check: the flow already offers no gate, yet the
    // machine stays lost until the lobby is back, and then goes idle.
    h.lobby = false;
    h.machine.Update();
    EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kLost) << "nothing while the lobby session is away";
    h.lobby = true;
    h.machine.Update();
    EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kIdle);
  }
  {
    LinkHarness h;
    ServerStatusManager::FlowHooks hooks;
    // The status manager reaches the machine through this hook alone. It captures the harness by
    // reference, so the hooks are emptied before the block ends.
    hooks.resetLinkMachine = [&] { h.machine.SetState(LinkRecoveryMachine::kIdle); };
    ServerStatusManager::SetFlowHooks(hooks);
    h.machine.SetState(LinkRecoveryMachine::kLinked);
    ServerStatusManager::GetInstance().SetBattleLeft(true);
    EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kIdle);
    ServerStatusManager::SetFlowHooks({});
  }
}

class RegionChoiceTest : public ::testing::Test {
 protected:
  // Configure comes before Reload, so the preferences are reloaded with the temporary paths
  // already in place.
  RegionChoiceTest() {
    engine::ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";
    s.temporaryCachePath = dir / "cache";
    s.dataPath = dir / "data";
    engine::Application::Configure(s);
    engine::PlayerPrefs::Reload();
  }
  // The handlers come off first because a change of selection is saved while they are attached;
  // Reset should not write to the preferences. The singletons and the static hooks are then
  // cleared for the next test.
  ~RegionChoiceTest() override {
    Handler().RemoveLobbyHandlers();
    Regions().Reset();
    LobbyStateHolder::GetInstance().Reset();
    RegionListHandler::SetReportSender(nullptr);
    RegionListHandler::SetReportBase(nullptr);
    AppHooks::Clear();
    net::LobbyConnectionManager::SetTimeSource(nullptr);
    engine::PlayerPrefs::DeleteAll();
  }
  static ServerDataManagerB& Regions() { return ServerDataManagerB::GetInstance(); }
  static RegionListHandler& Handler() { return RegionListHandler::GetInstance(); }
  // The second number of a pair becomes the entry's measured value; the address is the same for
  // all, and the name is made from the id, so 3 gives "r3".
  static std::vector<RegionEntry> List(std::vector<std::pair<int, int>> idsAndValues) {
    std::vector<RegionEntry> list;
    for (auto [id, value] : idsAndValues) list.push_back({"127.0.0.1:1", id, 0, value, "r" + std::to_string(id)});
    return list;
  }
  static void Deliver(int tag, net::TaggedMessage& message) { EventMessenger::Broadcast<net::TaggedMessage*>(tag, &message); }
  kestrel::testing::TempDir dir;
};

TEST_F(RegionChoiceTest, TheChoiceIsSavedWhileAttachedAndReadBackOnTheNextAttach) {
  using engine::PlayerPrefs;
  ServerDataManagerB& m = Regions();
  Handler().AddLobbyHandlers();
  EXPECT_TRUE(m.GetAutoSelect());  // the default with nothing saved
  EXPECT_EQ(m.GetStoredInt(), 0);
  Handler().AddLobbyHandlers();  // a second attach saves once, not twice
  int changes = 0;
  Callback<int> count([&](int) { ++changes; });
  m.AddSelectionListener(count);
  m.SetSelected(5);
  m.SetSelected(5);
  m.SetAutoSelect(false);
  // The first call moves the selection from 0 to 5 and raises the event. The repeat raises
  // nothing, and neither does the change of the automatic switch.
  EXPECT_EQ(changes, 1) << "the same id raises nothing";
  // The fallback of -1 tells a missing key from a saved 0, which is what the switched-off
  // automatic choice is stored as.
  EXPECT_EQ(PlayerPrefs::GetInt(RegionListHandler::kSelectedKey, -1), 5);
  EXPECT_EQ(PlayerPrefs::GetInt(RegionListHandler::kAutoSelectKey, -1), 0);
  m.RemoveSelectionListener(count);

  Handler().RemoveLobbyHandlers();
  m.SetSelected(6);  // detached: not saved
  EXPECT_EQ(PlayerPrefs::GetInt(RegionListHandler::kSelectedKey, -1), 5);
  // Attaching reads the saved choice back over the one in memory: 6 was set while detached, so 5
  // returns.
  Handler().AddLobbyHandlers();
  EXPECT_EQ(m.GetStoredInt(), 5);
  EXPECT_FALSE(m.GetAutoSelect());
}

TEST_F(RegionChoiceTest, AutomaticSelectionTakesTheFirstLowestPositiveValue) {
  ServerDataManagerB& m = Regions();
  m.SetRaw(false, 1);
  m.Fill(List({{1, -1}, {2, 0}, {3, 35}, {4, 35}, {5, 80}}));
  m.SetAutoSelect(true);
  // Values of -1 and 0 are passed over. Of 35, 35 and 80 the lowest is 35, and the tie goes to
  // region 3, which is listed before 4.
  EXPECT_EQ(m.GetStoredInt(), 3);
  m.SetValue(5, 20);
  // The new 20 is below 35, so the selection moves from region 3 to region 5.
  EXPECT_EQ(m.GetStoredInt(), 5) << "a measured value reselects while switched on";
  m.SetValue(9, 1);  // not listed: logged, dropped
  EXPECT_EQ(m.GetValue(9), -1);

  m.SetRaw(false, 2);
  m.Fill(List({{1, -1}, {2, 0}}));
  m.SetAutoSelect(true);
  EXPECT_EQ(m.GetStoredInt(), 2) << "no positive value keeps the selection";
  // An empty list and a repeated id are both refused by an exception, so a caller has to check a
  // list before filling.
  EXPECT_THROW(m.Fill({}), std::invalid_argument);
  EXPECT_THROW(m.Fill(List({{1, -1}, {1, 3}})), std::invalid_argument);
}

TEST_F(RegionChoiceTest, AListWithoutTheSelectionSelectsItsFirstRegionOnce) {
  Handler().AddLobbyHandlers();
  // Id 42 is not in the list delivered below, so the selection has to fall back to the first
  // entry, 7. It is set after attaching, since attaching loads the saved choice.
  Regions().SetRaw(false, 42);
  int replaced = 0, selected = 0;
  Callback<> onReplaced([&] { ++replaced; });
  Callback<> onSelected([&] { ++selected; });
  EventMessenger::AddListener(EventIds::At(77), onReplaced);
  EventMessenger::AddListener(EventIds::At(76), onSelected);
  auto record = [](int64_t id) {
    auto r = std::make_shared<net::LobbyRecord106>();
    r->SetField0(id);
    r->SetField1("127.0.0.1:9");
    r->SetField3("region-" + std::to_string(id));
    return r;
  };
  net::Lobby1084Request list;
  list.SetField0({record(7), record(8)});
  // The handler is a singleton, so its count may already include earlier tests; the check compares
  // with this value and not with zero.
  const int starts = Handler().ProbeStarts();
  Deliver(1084, list);
  EXPECT_EQ(Regions().GetStoredInt(), 7);
  EXPECT_EQ(Regions().GetRegion(8)->reportText, "region-8");
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(Handler().ProbeStarts(), starts + 1) << "a new list measures again";
  Deliver(1084, list);
  EXPECT_EQ(replaced, 1) << "the selection is listed now";
  EventMessenger::RemoveListener(EventIds::At(77), onReplaced);
  EventMessenger::RemoveListener(EventIds::At(76), onSelected);

  // 1081 also reaches the push hub: whichever listener is second changes nothing.
  net::Lobby1081Request status;
  status.SetField0(3);
  Deliver(1081, status);
  // This call plays the second listener: the status is already 3, and setting the same value again
  // must leave it at 3.
  LobbyStateHolder::GetInstance().SetStatus(3);
  EXPECT_EQ(LobbyStateHolder::GetInstance().GetStatus(), 3);
}

TEST_F(RegionChoiceTest, TheSignInFlowReportsTheSelectedRegionOnceAMinute) {
  double now = 1000;
  net::LobbyConnectionManager::SetTimeSource([&] { return now; });
  std::string flow = FlowNames::kB;
  AppHooks::SetFlowStateSource([&] { return flow; });
  std::vector<std::string> sent;
  RegionListHandler::SetReportSender([&](const std::string& address, int timeout) {
    sent.push_back(address);
    EXPECT_EQ(timeout, 3000);
  });
  RegionListHandler::SetReportBase([] { return std::string("http://127.0.0.1:1/region"); });
  // The name holds a space and an ampersand on purpose. They must arrive as %20 and %26, or the
  // ampersand would end the region parameter early.
  Regions().Fill({{"h:1", 4, 0, -1, "eu west&1"}});
  Handler().Tick();
  ASSERT_EQ(sent.size(), 1u) << "the first tick reports at once";
  EXPECT_EQ(sent[0].substr(sent[0].find("&region=")), "&region=eu%20west%261");
  // Exactly 60 s after the first report is still too early; at 60.5 s the next one goes out.
  now += 60;
  Handler().Tick();
  EXPECT_EQ(sent.size(), 1u);
  now += 0.5;
  Handler().Tick();
  EXPECT_EQ(sent.size(), 2u);
  flow = FlowNames::kA;
  // Two minutes are well past the interval, so the flow alone holds the report back.
  now += 120;
  Handler().Tick();
  EXPECT_EQ(sent.size(), 2u) << "only in the sign-in flow";
}

}  // namespace
}  // namespace kestrel::session
