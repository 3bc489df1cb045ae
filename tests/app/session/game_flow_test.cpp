// The game flow's watchdog, drop count and dialogs, and the lobby session
// machine's reconnect windows against the loopback lobby peer.
#include <gtest/gtest.h>

#include <map>

#include "SessionFixture.h"
#include "support/LogCapture.h"
#include "core/EventIds.h"
#include "engine/Text.h"
#include "session/LinkRecoveryMachine.h"
#include "net/lobby/lobby.gen.h"
#include "ui/LanguageManager.h"
#include "support/BattleModeRow.h"
#include "world/GameMain.h"

namespace kestrel::app::testing {
namespace {

// Drives the game flow and its lobby session machine frame by frame against a loopback peer, on a
// manual clock that stands still unless a test adds to it. A test cuts the link from the peer's
// side or sets a counter, pumps frames until the machine reaches a state, then reads the dialog,
// the peer's accept count and the listener counts. The states met here are 1 for lost, 2 for an
// open reconnect window, 3 for restoring and 4 for established. A window lasts 5 s of manual time,
// so tests step over it with 5.01.
std::string Text(int id) { return ui::LanguageManagerExt::GetText(id); }

class GameFlowTest : public SessionTest {
 protected:
  // Token, scene and flow are set before connecting, so the machine finds all it needs once the
  // link opens. An ASSERT returns only from the function it stands in, so callers wrap this in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void SignInInLobby() {
    peer_.EnableSignIn({});
    Login().SetToken("t");
    EnterLobby();
    Connect();
    ASSERT_TRUE(PumpUntil([] { return Machine().GetState() == 4; }));
  }
};

TEST_F(GameFlowTest, TheWatchdogFiresOnlyAfterMoreThanSevenSecondsAndStopsItself) {
  Flow().StartWatchdog();
  // The limit is strict: started at 100.0, the watchdog is silent at 107.0, exactly 7 s later, and
  // fires at 107.001.
  now_ += 7.0;
  Frame();
  EXPECT_EQ(Dialog(), nullptr);
  now_ += 0.001;
  Frame();
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Dialog()->GetData().message, Text(GameFlow::kWatchdogText));
  EXPECT_TRUE(Dialog()->HasAction());
  EXPECT_FALSE(Flow().WatchdogRunning());
  const int opens = Dialog()->OpenCount();
  // Far more than another seven seconds: a watchdog that had kept running would open the dialog
  // again here.
  now_ += 30.0;
  Frame();
  EXPECT_EQ(Dialog()->OpenCount(), opens);
}

TEST_F(GameFlowTest, StartUpMakesBothMachinesAtOnceAndListensOnceUntilRelease) {
  const int connectRequested = EventIds::At(3);
  // SetUp has already run Init, so this count includes the flow's own handler. That is why Release
  // must bring it down by exactly one.
  const size_t listeners = EventMessenger::ListenerCount(connectRequested);
  Flow().Release();
  EXPECT_EQ(Flow().SessionMachine(), nullptr);
  EXPECT_EQ(Flow().LinkMachine(), nullptr);
  EXPECT_EQ(EventMessenger::ListenerCount(connectRequested), listeners - 1);
  EventMessenger::Broadcast(connectRequested);
  EXPECT_FALSE(Flow().WatchdogRunning()) << "released: the handler is gone";

  engine::EnumeratorPtr steps = Flow().Init();
  // Made before the first step yields, so before a later module's own start-up.
  ASSERT_NE(Flow().SessionMachine(), nullptr);
  ASSERT_NE(Flow().LinkMachine(), nullptr);
  EXPECT_EQ(Flow().LinkMachine()->GetState(), 0);
  // The start-up yields once and then ends, so the first call returns true and the second false.
  EXPECT_TRUE(steps->MoveNext());
  EXPECT_FALSE(steps->MoveNext());
  Step(Flow().Init());  // again: still one handler
  EXPECT_EQ(EventMessenger::ListenerCount(connectRequested), listeners);
  EventMessenger::Broadcast(connectRequested);
  EXPECT_TRUE(Flow().WatchdogRunning());
  Flow().StopWatchdog();
}

TEST_F(GameFlowTest, SevenDropsResetTheConnectionAndShowTheLostDialog) {
  // The setter itself checks the limit, with no frame in between: 6 opens nothing, while 7 resets
  // the connection and shows the dialog.
  Flow().SetReconnectCount(6);
  EXPECT_EQ(Flow().GetReconnectCount(), 6);
  EXPECT_EQ(Dialog(), nullptr);
  Flow().SetReconnectCount(7);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Dialog()->GetData().message, Text(GameFlow::kLostText));
  EXPECT_TRUE(Flow().IsDialogShown());
  EXPECT_TRUE(Flow().IsConnectionIdle());
}

TEST_F(GameFlowTest, OneDialogAtATimeAndTheReconnectDialogByAttempt) {
  Flow().ShowConnectionLostDialog();
  // The open count shows whether a later request reopened the view, which the same dialog still
  // being there would not tell.
  const int opens = Dialog()->OpenCount();
  Flow().ShowConnectionLostDialog();
  Flow().ShowWaitDialog();
  EXPECT_EQ(Dialog()->OpenCount(), opens);
  struct Case {
    int attempt;
    bool action;
    std::string message;
  } cases[] = {{3, false, engine::Format(Text(GameFlow::kReconnectText), {3})},
               {4, true, engine::Format(Text(GameFlow::kReconnectText), {4})},
               {8, true, Text(GameFlow::kLostText)}};
  for (const Case& c : cases) {
    // A dialog still on show blocks the next one, so each case has to close the last one first.
    Flow().HideFixedView();
    Flow().ShowReconnectDialog(c.attempt);
    // The button starts at attempt 4: attempt 3 has no action and an empty button text. Attempt 8
    // keeps the action but swaps the numbered message for the connection-lost one.
    EXPECT_EQ(Dialog()->HasAction(), c.action) << c.attempt;
    EXPECT_EQ(Dialog()->GetData().message, c.message) << c.attempt;
    EXPECT_EQ(Dialog()->GetData().button.empty(), !c.action) << c.attempt;
  }
}

TEST_F(GameFlowTest, ADropWhileEstablishedRunsTheReconnectWindowsAndTheirDialogs) {
  ASSERT_NO_FATAL_FAILURE(SignInInLobby());
  session::ServerStatusManager::GetInstance().SetStatusReset(true);
  peer_.Stop();  // the drop, and every reconnect fails from now on
  ASSERT_TRUE(PumpUntil([] { return Machine().GetState() == 2; }));
  EXPECT_EQ(Machine().RetryCount(), 1);
  std::map<int, std::pair<bool, std::string>> dialogs;  // attempt -> (action, message)
  // Each round covers one attempt: read its dialog, see the window hold on a still clock, step
  // past 5 s into state 1, then let one more frame open the next window. Starting at attempt 1,
  // seven rounds bring the count to 8.
  while (Machine().RetryCount() < 8) {
    const int attempt = Machine().RetryCount();
    ASSERT_NE(Dialog(), nullptr);
    dialogs[attempt] = {Dialog()->HasAction(), Dialog()->GetData().message};
    Frame();
    EXPECT_EQ(Machine().GetState(), 2) << "the window lasts 5 s";
    now_ += 5.01;
    Frame();  // window over, not connected: lost
    ASSERT_EQ(Machine().GetState(), 1);
    Frame();  // the next window
    ASSERT_EQ(Machine().GetState(), 2);
    ASSERT_EQ(Machine().RetryCount(), attempt + 1);
  }
  // The loop stops as soon as the count is 8, so the last attempt's dialog is read here.
  dialogs[8] = {Dialog()->HasAction(), Dialog()->GetData().message};
  EXPECT_FALSE(dialogs[3].first);
  EXPECT_TRUE(dialogs[4].first);
  EXPECT_EQ(dialogs[8].second, Text(GameFlow::kLostText));
}

TEST_F(GameFlowTest, AServerThatEndsEachRestoredSessionIsReconnectedOncePerWindowAndEachAttemptIsLogged) {
  ASSERT_NO_FATAL_FAILURE(SignInInLobby());
  // Capture begins after the sign-in, so only the three rounds below are counted.
  kestrel::testing::LogCapture log;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    const int accepts = peer_.AcceptCount();
    peer_.EndSession(1);
    // State 2 is accepted too: in the first round no earlier window is running, so the machine may
    // already have begun to reconnect.
    ASSERT_TRUE(PumpUntil([] { return !Lobby().IsConnected() && Machine().GetState() <= 2; }));
    if (round > 1) {
      // The clock stands still: the next attempt waits for the end of the last one's window.
      for (int i = 0; i < 50; ++i) {
        Frame();
        // Real time passes while the manual clock stands still, giving the peer's side a chance to
        // accept any connection made too early.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_EQ(peer_.AcceptCount(), accepts);
      EXPECT_EQ(Machine().GetState(), 1);
      now_ += 5.01;
    }
    // Waiting for the login as well means the next round ends a session that is fully signed in.
    ASSERT_TRUE(PumpUntil([] { return Machine().GetState() >= 3 && Login().GetState() == LoginManager::kSignedIn; }));
    EXPECT_EQ(peer_.AcceptCount(), accepts + 1);
  }
  EXPECT_EQ(log.Count("Lobby session lost: reconnect attempt"), 3u) << log.Dump();
  // Rounds 2 and 3 each wait for the window before them; round 1 has none to wait for.
  EXPECT_EQ(log.Count("the next attempt waits for the end of that window"), 2u) << log.Dump();
}

TEST_F(GameFlowTest, TheHundredthAttemptNoLongerReconnects) {
  ASSERT_NO_FATAL_FAILURE(SignInInLobby());
  const int accepts = peer_.AcceptCount();
  peer_.CloseClient();
  ASSERT_TRUE(PumpUntil([] { return Machine().GetState() == 1; }));
  // Opening the window adds one, so the next attempt is number kMaxAttempts. It still enters state
  // 2, but no connection is made and the accept count stays as it was.
  Flow().SetSessionRetryCount(LobbySessionMachine::kMaxAttempts - 1);
  Frame();
  EXPECT_EQ(Machine().GetState(), 2);
  EXPECT_EQ(Machine().RetryCount(), LobbySessionMachine::kMaxAttempts);
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(peer_.AcceptCount(), accepts);
  ASSERT_NE(Dialog(), nullptr);  // the login stage has not started: the dialog shows
  EXPECT_EQ(Dialog()->GetData().message, Text(GameFlow::kLostText));

  // One attempt fewer reconnects within the window and restores the session.
  now_ += 5.01;
  Frame();
  // Now the next attempt is kMaxAttempts - 1, the last number that still connects.
  Flow().SetSessionRetryCount(LobbySessionMachine::kMaxAttempts - 2);
  ASSERT_TRUE(PumpUntil([] { return Machine().GetState() >= 3; }));
  EXPECT_EQ(peer_.AcceptCount(), accepts + 1);
}

TEST_F(GameFlowTest, TheSessionWaitsRegisterOnceAndGoWhenRestoringEnds) {
  const size_t base = EventMessenger::ListenerCount(1014);
  // Counts the 1043 requests the peer has received; the machine sends one when it checks the
  // session.
  auto checks = [this] {
    size_t n = 0;
    for (int tag : Sent()) n += tag == 1043;
    return n;
  };
  // The established session's first check: a record in state 6 waits for the match start.
  session::ServerStatusManager::GetInstance().SetStatus(6);
  ASSERT_NO_FATAL_FAILURE(SignInInLobby());
  ASSERT_TRUE(PumpUntil([&] { return checks() == 1; }));
  EXPECT_TRUE(Machine().Waiting1014());
  EXPECT_EQ(EventMessenger::ListenerCount(1014), base + 1);
  // Further frames in the same state must not add a second listener.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(EventMessenger::ListenerCount(1014), base + 1);
  // A reconnect keeps waiting in the restoring state; leaving it takes the wait off.
  peer_.CloseClient();
  ASSERT_TRUE(PumpUntil([] { return Machine().GetState() == 3; }));
  // The status is still 6, so the restored session stays in state 3 instead of moving on to 4.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Machine().GetState(), 3);
  peer_.CloseClient();
  ASSERT_TRUE(PumpUntil([] { return Machine().GetState() == 1; }));
  EXPECT_FALSE(Machine().Waiting1014());
  EXPECT_EQ(EventMessenger::ListenerCount(1014), base);
  // The next restore (once the last reconnect's window is over) checks again and puts the wait on once.
  now_ += 5.01;
  ASSERT_TRUE(PumpUntil([&] { return Machine().GetState() == 3 && checks() == 2; }));
  EXPECT_EQ(EventMessenger::ListenerCount(1014), base + 1);
  // The match start ends the wait and the session is established again.
  session::ServerStatusManager::GetInstance().SetStatus(0);
  net::Lobby1014Request start;
  peer_.Push(1014, &start);
  ASSERT_TRUE(PumpUntil([] { return Machine().GetState() == 4; }));
  EXPECT_EQ(EventMessenger::ListenerCount(1014), base);
}

TEST_F(GameFlowTest, APendingSessionRecordWaitsForTag1029) {
  // Set before the sign-in: the session check runs once, on the frame the session is established.
  session::PlayerData::GetInstance().SetBattleAddress("battle.example:1");
  // As a status 7 push leaves it: in the battle, not out of it.
  session::ServerStatusManager::GetInstance().SetStatus(7);
  session::ServerStatusManager::GetInstance().SetBattleLeft(false);
  // Taken before the sign-in, since the wait may be registered on the very frame the session is
  // established.
  const size_t base = EventMessenger::ListenerCount(1029);
  ASSERT_NO_FATAL_FAILURE(SignInInLobby());
  ASSERT_TRUE(PumpUntil([] { return Machine().Waiting1029(); }));
  EXPECT_EQ(EventMessenger::ListenerCount(1029), base + 1);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Dialog()->GetData().message, Text(GameFlow::kWaitText));
  // The push stands for the answer to this request, so the request has to arrive first.
  ASSERT_TRUE(PumpUntil([this] {
    for (int tag : Sent()) if (tag == 1043) return true;
    return false;
  }));
  net::Lobby1029Request record;
  peer_.Push(1029, &record);
  ASSERT_TRUE(PumpUntil([] { return !Machine().Waiting1029(); }));
  EXPECT_EQ(EventMessenger::ListenerCount(1029), base);
}

TEST_F(GameFlowTest, ABattleStartClearsTheDropCountAndLeavingTheBattleChannelIdlesTheLinkRecovery) {
  // Below the limit of seven, so no dialog opens and the count can be seen to fall to 0 when the
  // battle starts.
  Flow().SetReconnectCount(5);
  kestrel::testing::PrepareBattleMode();
  auto data = std::make_shared<world::BattleStartData>();
  data->info.Field3.SetValue(3);
  world::GameMain& game = world::GameMain::GetInstance();
  game.SetStartData(data);
  ASSERT_TRUE(game.StartBattle());
  EXPECT_EQ(Flow().GetReconnectCount(), 0);
  // GameMain is a shared instance: the battle is ended and its data dropped before the channel is
  // tested.
  game.EndBattle();
  game.SetStartData(nullptr);

  // The connection must first be busy, or finding it idle after the leave would prove nothing.
  Flow().StartConnection();
  ASSERT_FALSE(Flow().IsConnectionIdle());
  world::GameMain::LeaveBattleChannel();
  EXPECT_TRUE(Flow().IsConnectionIdle()) << "a channel closed on purpose is not reconnected";
}

}  // namespace
}  // namespace kestrel::app::testing
