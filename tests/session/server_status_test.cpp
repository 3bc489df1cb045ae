// The server status of tag 1040 as the lobby pushes it (through the event
// messenger, as the connection's queue drain hands it over), with the game
// flow and the voice chat on recording fakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/VoiceChatPort.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "session/FlowNames.h"
#include "session/ServerStatusManager.h"

namespace kestrel::session {
namespace {

// Just the speaker's pause and resume are recorded; the other calls do nothing, so a change in how
// the microphone is handled would not show up in these tests.
struct Voice final : IVoiceChatPort {
  std::vector<std::string> calls;
  void StartVoiceSession() override {}
  void SetSpeakerOn(bool) override {}
  void SetMicOn(bool) override {}
  void SetPlayerMuted(int64_t, bool) override {}
  void ResetVoiceSession() override {}
  void PauseSpeaker() override { calls.push_back("pause"); }
  void PauseMic() override {}
  void ResumeSpeaker() override { calls.push_back("resume"); }
  void ResumeMic() override {}
  void ReapplyStoredToggles() override {}
};

class ServerStatusTest : public ::testing::Test {
 protected:
  // The hooks and the voice port go in before Reset and Subscribe, so a call made by either of
  // them already lands on the recorders. The lambdas capture this fixture, which ties them to its
  // lifetime.
  ServerStatusTest() {
    AppHooks::SetFlowStateSource([this] { return flow; });
    ServerStatusManager::FlowHooks hooks;
    hooks.isLobbyConnected = [this] { return connected; };
    hooks.lobbyMachineState = [this] { return machine; };
    hooks.setLobbyMachineCounter = [this](int c) { calls.push_back("counter " + std::to_string(c)); };
    hooks.isPromptShown = [] { return false; };
    hooks.showDisconnectPrompt = [this](int c) { calls.push_back("disconnect " + std::to_string(c)); };
    hooks.returnToStart = [this] { calls.push_back("return"); };
    hooks.resetSlotRoster = [this] { calls.push_back("roster"); };
    hooks.clearHeldData = [this] { calls.push_back("held"); };
    hooks.resetLinkMachine = [this] { calls.push_back("link 0"); };
    hooks.setRetryCount = [this](int c) { calls.push_back("retry " + std::to_string(c)); };
    ServerStatusManager::SetFlowHooks(hooks);
    ServerStatusManager::SetVoicePort(&voice);
    Status().Reset();
    Status().Subscribe();
  }
  // The manager is a singleton and outlives the fixture. Unsubscribing and swapping in empty hooks
  // and a null port keeps it from calling into a destroyed test.
  ~ServerStatusTest() override {
    Status().Unsubscribe();
    Status().Reset();
    ServerStatusManager::SetFlowHooks({});
    ServerStatusManager::SetVoicePort(nullptr);
    AppHooks::Clear();
  }
  static ServerStatusManager& Status() { return ServerStatusManager::GetInstance(); }
  // The message lives on the stack and travels as a pointer, so a listener must take what it needs
  // before Broadcast returns.
  static void Push(int status) {
    net::Lobby1040Request push;
    push.SetField0(status);
    EventMessenger::Broadcast<net::TaggedMessage*>(1040, &push);
  }
  // The stored name changes before the event goes out, so a listener that asks the flow source
  // sees the same name as the event carries.
  void SetFlow(const std::string& name) {
    flow = name;
    EventMessenger::Broadcast<std::string>(EventIds::At(7), name);
  }

  std::string flow;
  bool connected = true;
  int machine = 4;
  std::vector<std::string> calls;
  Voice voice;
};

TEST_F(ServerStatusTest, AStatusWithoutAFlowNameWaitsForTheName) {
  // The flow name is still empty here, so status 2 is held as pending; the name set below then
  // applies it and triggers the two calls.
  Push(2);
  EXPECT_EQ(Status().GetStatus(), 0);
  EXPECT_TRUE(Status().HasPending());
  EXPECT_TRUE(calls.empty());
  SetFlow(FlowNames::kC);
  EXPECT_EQ(Status().GetStatus(), 2);
  EXPECT_FALSE(Status().HasPending());
  // Status 2 in the matching flow: back to the start flow, and the slot roster goes.
  EXPECT_EQ(calls, (std::vector<std::string>{"return", "roster"}));
}

TEST_F(ServerStatusTest, TheBattleStatusesPauseTheVoiceAndLeavingThemResumesIt) {
  SetFlow(FlowNames::kD);
  EXPECT_TRUE(Status().IsBattleLeft());
  Push(7);
  EXPECT_FALSE(Status().IsBattleLeft());
  EXPECT_TRUE(Status().IsBlocked());
  EXPECT_TRUE(Status().IsLinkGate());
  // The switch is turned off by hand so that the check after status 5 shows the change of status
  // turning it on again.
  Status().SetStatusReset(false);
  calls.clear();
  Push(5);
  // The voice list is not cleared between the pushes: the pause belongs to status 7 and the resume
  // to status 5.
  EXPECT_EQ(voice.calls, (std::vector<std::string>{"pause", "resume"}));
  EXPECT_TRUE(Status().IsStatusReset());
  EXPECT_EQ(calls, (std::vector<std::string>{"retry 0"}));
  EXPECT_FALSE(Status().IsBattleLeft()) << "only the battle end or the flow sets it again";
  EXPECT_FALSE(Status().IsLinkGate());
  Status().SetBattleLeft(true);
  EXPECT_EQ(calls.back(), "link 0");
}

TEST_F(ServerStatusTest, TheLobbyAndBattleFlowsDropTheHeldDataAndPromptWhileTheLobbyIsAway) {
  struct Case {
    const char* flow;
    int machine;
    std::vector<std::string> calls;
  };
  // Flow kD with the machine in 2 sets the counter and prompts before the held data goes, and the
  // comparison fixes that order. Flow kA with the machine in 4 or 0 drops the data without a
  // prompt, and kC does nothing even with the machine in 2.
  const Case cases[] = {
      {FlowNames::kA, 4, {"held"}},
      {FlowNames::kA, 0, {"held"}},
      {FlowNames::kD, 2, {"counter 1", "disconnect 1", "held"}},
      {FlowNames::kC, 2, {}},
  };
  for (const Case& c : cases) {
    calls.clear();
    machine = c.machine;
    SetFlow(c.flow);
    // A different name in between makes the next case a real change of flow, since the first two
    // cases both use kA. The recorded calls cover entering the flow and leaving it together.
    SetFlow("Between");
    EXPECT_EQ(calls, c.calls) << c.flow << " with the lobby machine in " << c.machine;
  }
}

}  // namespace
}  // namespace kestrel::session
