// The lobby connection machine's drop count and dialogs, and the region
// choice that the server-data manager keeps across starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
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
      if (c >= 7) machine.ChangeState(0);  // the game flow gives up at 7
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

TEST(LobbyConnectionMachineTest, DropsCountAndShowTheWaitDialogThenTheLostOneAfterFour) {
  Harness h;
  h.machine.ChangeState(1);
  for (int i = 0; i < 5; ++i) h.Drop();
  EXPECT_EQ(h.count, 5);
  EXPECT_EQ(h.dialogs, (std::vector<std::string>{"wait", "wait", "wait", "wait", "lost"}));
  // The seventh drop gives up: the machine is idle, the count back to 0, no dialog of its own.
  h.Drop();
  h.Drop();
  EXPECT_EQ(h.machine.State(), 0);
  EXPECT_EQ(h.count, 0);
  EXPECT_EQ(h.dialogs.size(), 6u);
}

TEST(LobbyConnectionMachineTest, OutsideItsFlowStateADropOnlyCounts) {
  Harness h;
  h.inDialogFlow = false;
  h.machine.ChangeState(1);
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
