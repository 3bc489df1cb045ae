/*
 * Runs a battle client against a local peer under a hand-moved clock, to pin when silence closes
 * the connection and when it must not. The fixture feeds the clock, the suspension flag and the
 * battle flag to the client, so a test changes a member and calls Update to see the effect. Socket
 * traffic is real and is waited for by pumping, while the seconds are simulated. The last two
 * tests check the channel heartbeat with manual timers and the hooks that report activity.
 */
#include "LinkFixture.h"
#include "net/channels/MessageChannel.h"
#include "net/channels/PeriodicTimer.h"
#include "support/LogCapture.h"

namespace kestrel::net::test {
namespace {

using Mode = BattlePeer::Mode;

class WatchdogTest : public LinkTest {
 protected:
  ManualClock clock_;
  // Both flags are read through the lambdas set in SetUp, so a test can flip them in
  // mid-connection without touching the client.
  bool suspended_ = false;
  bool inBattle_ = false;

  void SetUp() override {
    LinkTest::SetUp();
    client_.SetClock(clock_.Fn());
    BattleSocketClient::SetWatchdogSources([this] { return suspended_; }, [this] { return inBattle_; });
  }
  // A send that completes at the clock's current time (which must differ from the last one's).
  void SendOne() {
    // Waiting for one more than the current total ties the wait to this send and not to an earlier
    // one.
    const size_t before = peer_.MessageCount();
    client_.SendMessage(BattleMessage2032());
    ASSERT_TRUE(peer_.WaitForMessages(before + 1));
    // The peer may have the message before the client has noted its completion, so this pumps
    // until the noted time equals the clock. With an unmoved clock the old time would match at
    // once and prove nothing.
    ASSERT_TRUE(Pump([&] { return client_.LastSendTime() == clock_.now.load(); }));
  }
  // A message received at the clock's current time.
  void ReceiveOne() {
    const size_t before = events_.size();
    peer_.Send(Build("tick"));
    ASSERT_TRUE(Pump([&] { return events_.size() > before; }));
  }
};

TEST_F(WatchdogTest, ReceiveSideFiresAfterTenSecondsInABattleAndFiftyOtherwise) {
  for (bool battle : {true, false}) {
    SCOPED_TRACE(battle);
    inBattle_ = battle;
    events_.clear();
    testing::LogCapture log;
    // Port zero means the peer has not started yet: the first round starts it, the second connects
    // to the same port again.
    client_.Connect("127.0.0.1", peer_.Port() ? peer_.Port() : peer_.Start(Mode::Plain));
    ASSERT_TRUE(PumpUntil("ready"));
    const int limit = battle ? 10 : 50;
    // In battle two rounds end at exactly 10 s, otherwise ten rounds end at exactly 50 s. No close
    // may be seen there, so the limit itself is still allowed.
    for (int s = 0; s < limit; s += 5) {
      clock_.Advance(5s);  // sends keep completing; nothing arrives
      // Completed sends keep the send side fresh, so the close below can be put down to the
      // receive side.
      SendOne();
      client_.Update();
      ASSERT_FALSE(Saw("closed")) << s;
    }
    // One millisecond is enough: 10.001 s or 50.001 s without a message is past the limit.
    clock_.Advance(1ms);
    client_.Update();
    EXPECT_TRUE(Saw("closed"));
    EXPECT_TRUE(log.Contains("No battle message arrived for more than " + std::to_string(limit) + " s"));
    EXPECT_EQ(client_.GetState(), BattleSocketClient::StateClosed);
  }
}

TEST_F(WatchdogTest, SendSideFiresWhenSendsStopCompleting) {
  inBattle_ = true;
  peer_.Start(Mode::Plain);
  testing::LogCapture log;
  client_.Connect("127.0.0.1", peer_.Port());
  ASSERT_TRUE(PumpUntil("ready"));
  clock_.Advance(1ms);  // so that the completion is told apart from the connect
  SendOne();
  // Five rounds of 2 s end exactly 10 s after the completed send. A message arrives in each, so
  // the receive side stays far from its own limit.
  for (int s = 0; s < 10; s += 2) {
    clock_.Advance(2s);  // messages keep arriving; no send completes
    ReceiveOne();
    ASSERT_FALSE(Saw("closed"));
  }
  clock_.Advance(1ms);
  client_.Update();
  EXPECT_TRUE(Saw("closed"));
  EXPECT_TRUE(log.Contains("No battle send completed for more than 10 s"));
}

TEST_F(WatchdogTest, NothingFiresWhileSuspendedOrConnecting) {
  inBattle_ = true;
  peer_.SetOpening(BattlePeer::Opening::Silent);
  peer_.Start(Mode::Plain);
  client_.Connect("127.0.0.1", peer_.Port());
  ASSERT_TRUE(peer_.WaitForClient());
  // Ten times the battle limit passes, yet no limit applies until the connection is ready.
  clock_.Advance(100s);
  client_.Update();
  EXPECT_EQ(client_.GetState(), BattleSocketClient::StateConnecting);
  // A zero byte opens plain mode, which is what the silent peer had held back.
  peer_.SendRaw({0});
  ASSERT_TRUE(PumpUntil("ready"));
  suspended_ = true;
  clock_.Advance(1000s);
  client_.Update();
  EXPECT_EQ(client_.GetState(), BattleSocketClient::StateConnected);
  // Lifting the suspension does not restart the count: the 1000 s that passed meanwhile still
  // stand, so the next update closes.
  suspended_ = false;
  client_.Update();
  EXPECT_TRUE(Saw("closed"));
}

TEST_F(LinkTest, TheChannelHeartbeatGoesOutEveryTwoSecondsWhileConnected) {
  for (Mode mode : {Mode::Plain, Mode::Enciphered}) {
    SCOPED_TRACE(int(mode));
    BattlePeer peer;
    peer.Start(mode);
    ManualTimerService timers;
    MessageChannel channel(2, timers);
    channel.CreateClient();
    bool connected = false;
    channel.Connected = Callback<>([&] { connected = true; });
    channel.Connect("127.0.0.1", peer.Port());
    // The connection runs over a real socket, so this wait uses real time; without a deadline a
    // failed connect would loop forever.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!connected && std::chrono::steady_clock::now() < deadline) {
      channel.Update();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(connected);
    timers.Advance(6000ms);
    ASSERT_TRUE(peer.WaitForHeartbeats(3));
    // 6000 ms at one heartbeat every 2000 ms makes three, and the exact count rules out an extra
    // one at connect.
    EXPECT_EQ(peer.HeartbeatCount(), 3);
    EXPECT_EQ(peer.DecodeErrorCount(), 0);
    channel.Dispose();
  }
}

TEST_F(LinkTest, SendsAndReceivesReachTheActivityHooksAsWallClockTimes) {
  std::atomic<int> sent = 0, received = 0;
  BattleSocketClient::SetActivityHooks([&](engine::DateTime) { ++sent; }, [&](engine::DateTime) { ++received; });
  ASSERT_TRUE(Open(Mode::Plain));
  // Connecting may already have reported sends, so the message is recognised by a rise above this
  // count.
  const int afterConnect = sent.load();
  client_.SendMessage(BattleMessage2032());
  ASSERT_TRUE(peer_.WaitForMessages(1));
  peer_.Send(Build("x"));
  ASSERT_TRUE(PumpUntil("1014:x"));
  ASSERT_TRUE(Pump([&] { return sent.load() > afterConnect; }));
  EXPECT_EQ(received.load(), 1);
  // The hooks refer to this test's local counters, so they have to be dropped before those go out
  // of scope.
  BattleSocketClient::SetActivityHooks(nullptr, nullptr);
}

}  // namespace
}  // namespace kestrel::net::test
