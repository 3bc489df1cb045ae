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
#include "session/ServerDataManagers.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::session {
namespace {

// The link recovery machine on the real connection holder (no channel set:
// the stage is set by hand, and reconnecting is refused and logged) and a
// manual real-time clock.
struct LinkHarness {
  double now = 100;
  bool lobby = true;
  int retries = 0;
  std::vector<std::string> prompts;
  std::string flow = FlowNames::kD;
  LinkRecoveryMachine machine{MakeHooks()};

  LinkHarness() {
    net::LobbyConnectionManager::SetTimeSource([this] { return now; });
    net::LobbyConnectionManager::GetInstance().SetHost("lobby.example", 1);
    AppHooks::SetFlowStateSource([this] { return flow; });
    ServerStatusManager::GetInstance().Reset();
    ServerStatusManager::GetInstance().SetStatus(7);
    net::ConnectionHolder::GetInstance().SetStage(0);
  }
  ~LinkHarness() {
    net::LobbyConnectionManager::SetTimeSource(nullptr);
    net::LobbyConnectionManager::GetInstance().ClearHost();
    net::ConnectionHolder::GetInstance().SetStage(0);
    ServerStatusManager::GetInstance().Reset();
    AppHooks::Clear();
  }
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
  AppHooks::SetMatchFlowHooks({nullptr, [&] { ++hidden; }, nullptr});
  EXPECT_FLOAT_EQ(machine.GetTimeout(), 5.0f);
  machine.SetState(0);
  EXPECT_TRUE(machine.seen.empty());
  machine.SetCounter(3);
  machine.SetState(4);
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
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kIdle);
  LinkHarness::SetStage(1);
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kLinked);
  LinkHarness::SetStage(0);
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kLost);
  EXPECT_EQ(h.retries, 1);
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kConnecting);
  EXPECT_EQ(h.machine.GetCounter(), 1);
  // The login stays at 1: past 5 s of real time the machine is lost again, then connects anew.
  LinkHarness::SetStage(1);
  h.now += 4.9;
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kConnecting);
  h.now += 0.2;
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kLost);
  EXPECT_EQ(LinkHarness::Stage(), 0);
  EXPECT_EQ(h.retries, 1) << "only a loss from the linked state counts";
  h.machine.Update();
  EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kConnecting);
  EXPECT_EQ(h.machine.GetCounter(), 2);
  // An accepted login connects, then links, and the attempts start again.
  LinkHarness::SetStage(2);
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
    LinkHarness h;
    h.retries = 3;
    net::LobbyConnectionManager::GetInstance().ClearHost();
    h.machine.SetState(LinkRecoveryMachine::kLost);
    h.machine.Update();
    EXPECT_EQ(h.machine.GetState(), LinkRecoveryMachine::kIdle);
    EXPECT_EQ(h.retries, 0);
  }
  {
    LinkHarness h;
    h.flow = FlowNames::kA;  // not a battle-side flow: no gate
    h.machine.SetState(LinkRecoveryMachine::kLost);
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
  RegionChoiceTest() {
    engine::ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";
    s.temporaryCachePath = dir / "cache";
    s.dataPath = dir / "data";
    engine::Application::Configure(s);
    engine::PlayerPrefs::Reload();
  }
  ~RegionChoiceTest() override {
    ServerDataManagerB& m = ServerDataManagerB::GetInstance();
    m.RemoveLobbyHandlers();
    m.SetStoredInt(0);
    m.SetAutoSelect(true);
    engine::PlayerPrefs::DeleteAll();
  }
  kestrel::testing::TempDir dir;
};

TEST_F(RegionChoiceTest, TheChoiceIsSavedWhileAttachedAndReadBackOnTheNextAttach) {
  using engine::PlayerPrefs;
  ServerDataManagerB& m = ServerDataManagerB::GetInstance();
  m.AddLobbyHandlers();
  EXPECT_TRUE(m.GetAutoSelect());  // the default with nothing saved
  EXPECT_EQ(m.GetStoredInt(), 0);
  m.AddLobbyHandlers();  // a second attach saves once, not twice
  int changes = 0;
  Callback<int> count([&](int) { ++changes; });
  m.AddSelectionListener(count);
  m.SetStoredInt(5);
  m.SetStoredInt(5);
  m.SetAutoSelect(false);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(PlayerPrefs::GetInt(ServerDataManagerB::kSelectedKey, -1), 5);
  EXPECT_EQ(PlayerPrefs::GetInt(ServerDataManagerB::kAutoSelectKey, -1), 0);
  m.RemoveSelectionListener(count);

  m.RemoveLobbyHandlers();
  m.SetStoredInt(6);  // detached: not saved
  EXPECT_EQ(PlayerPrefs::GetInt(ServerDataManagerB::kSelectedKey, -1), 5);
  m.AddLobbyHandlers();
  EXPECT_EQ(m.GetStoredInt(), 5);
  EXPECT_FALSE(m.GetAutoSelect());
}

}  // namespace
}  // namespace kestrel::session
