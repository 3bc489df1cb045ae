// The lobby connection machine's drop count and dialogs, and the region
// choice that the server-data manager keeps across starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "session/AppHooks.h"
#include "session/LobbyConnectionMachine.h"
#include "session/ServerDataManagers.h"
#include "support/TempDir.h"

namespace kestrel::session {
namespace {

struct Harness {
  bool connected = false;
  bool inDialogFlow = true;
  int count = 0;
  std::vector<std::string> dialogs;
  LobbyConnectionMachine machine;

  Harness() : machine(MakeHooks()) {}
  LobbyConnectionMachine::Hooks MakeHooks() {
    LobbyConnectionMachine::Hooks hooks;
    hooks.connected = [this] { return connected; };
    hooks.reconnectCount = [this] { return count; };
    hooks.setReconnectCount = [this](int c) {
      count = c;
      if (c >= 7) machine.SetState(0);  // the game flow gives up at 7
    };
    hooks.dialogFlow = [this] { return inDialogFlow; };
    hooks.showWait = [this] { dialogs.push_back("wait"); };
    hooks.showLost = [this] { dialogs.push_back("lost"); };
    return hooks;
  }
  void Drop() {
    connected = true;
    machine.Update();
    connected = false;
    machine.Update();
  }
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

TEST(LobbyConnectionMachineTest, DropsCountAndShowTheWaitDialogThenTheLostOneAfterFour) {
  Harness h;
  h.machine.SetState(1);
  for (int i = 0; i < 5; ++i) h.Drop();
  EXPECT_EQ(h.count, 5);
  EXPECT_EQ(h.dialogs, (std::vector<std::string>{"wait", "wait", "wait", "wait", "lost"}));
  // The seventh drop gives up: the machine is idle, the count back to 0, no dialog of its own.
  h.Drop();
  h.Drop();
  EXPECT_EQ(h.machine.GetState(), 0);
  EXPECT_EQ(h.count, 0);
  EXPECT_EQ(h.dialogs.size(), 6u);
}

TEST(LobbyConnectionMachineTest, OutsideItsFlowStateADropOnlyCounts) {
  Harness h;
  h.inDialogFlow = false;
  h.machine.SetState(1);
  for (int i = 0; i < 5; ++i) h.Drop();
  EXPECT_EQ(h.count, 5);
  EXPECT_TRUE(h.dialogs.empty());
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
