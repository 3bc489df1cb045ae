// A battle server that floods the client with well-formed messages: what the
// client holds stays within its bound, each frame hands out at most its
// budget, the server is held back by the socket, and a queue that stays at its
// bound closes the connection with an error naming the limit.
#include <algorithm>
#include <string>

#include "LinkFixture.h"
#include "support/LogCapture.h"

namespace kestrel::net::test {
namespace {

using Mode = BattlePeer::Mode;

class FloodTest : public LinkTest {
 protected:
  ManualClock clock_;
  size_t handled_ = 0;

  void SetUp() override {
    LinkTest::SetUp();
    client_.SetClock(clock_.Fn());
    onBuild_ = [this](BattleMessage1014&) { ++handled_; };
  }
  template <class P>
  bool WaitFor(P pred, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (pred()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
};

TEST_F(FloodTest, AFloodStaysWithinTheBoundAndTheFrameBudgetAndClosesNamingTheLimit) {
  for (Mode mode : {Mode::Plain, Mode::Enciphered}) {
    SCOPED_TRACE(mode == Mode::Plain ? "plain" : "enciphered");
    BattleQueueLimits limits;
    limits.maxMessages = 200;
    limits.maxBacklog = 2000ms;
    limits.dispatchPerFrame = 50;
    client_.SetQueueLimits(limits);
    events_.clear();
    handled_ = 0;
    BattlePeer peer;
    peer.Start(mode);
    client_.Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(PumpUntil("ready"));
    testing::LogCapture log;

    // 50 MB of build checks, which the client reads only as it takes them.
    constexpr size_t kFlood = 5'000'000;
    peer.Flood(Build("flood"), kFlood);
    ASSERT_TRUE(WaitFor([&] { return client_.PeakQueuedMessages() >= limits.maxMessages; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(client_.PeakQueuedMessages(), limits.maxMessages) << "reading stops at the bound";
    EXPECT_LT(peer.FloodSent(), kFlood) << "the socket holds the server back";

    size_t peak = 0;
    int frames = 0;
    while (!Saw("closed") && frames < 200) {
      const size_t before = handled_;
      client_.Update();
      ++frames;
      ASSERT_LE(handled_ - before, limits.dispatchPerFrame) << frames;
      peak = std::max(peak, client_.PeakQueuedMessages());
      clock_.Advance(100ms);
      std::this_thread::sleep_for(5ms);  // the socket thread refills the queue
    }
    EXPECT_TRUE(Saw("closed"));
    EXPECT_LE(peak, limits.maxMessages);
    EXPECT_GE(frames, 20) << "not before the backlog time";
    EXPECT_LE(frames, 60);
    EXPECT_GT(handled_, limits.maxMessages) << "reading went on as the queue was taken";
    EXPECT_TRUE(log.Contains("queue stayed at its limit of 200 messages or 2097152 bytes for more than 2000 ms"))
        << log.Dump();
    EXPECT_EQ(client_.GetState(), BattleSocketClient::StateClosed);
    EXPECT_TRUE(peer.WaitForClientGone());
    peer.Stop();
  }
}

TEST_F(FloodTest, QueuedBytesAreBoundedAndAMessageLargerThanTheBoundCloses) {
  BattleQueueLimits limits;
  limits.maxBytes = 4096;
  client_.SetQueueLimits(limits);
  ASSERT_TRUE(Open(Mode::Plain));
  // About 40 bytes each: the queue stops near 4096 bytes, far below the message bound.
  peer_.Flood(Build(std::string(30, 'b')), 100'000);
  ASSERT_TRUE(WaitFor([&] { return client_.PeakQueuedBytes() >= limits.maxBytes; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_LT(client_.PeakQueuedBytes(), limits.maxBytes + 64);
  EXPECT_LT(client_.PeakQueuedMessages(), limits.maxMessages);
  client_.Close();

  struct Case {
    size_t text;
    bool closes;
  };
  for (Case c : {Case{500, false}, Case{3000, true}}) {
    SCOPED_TRACE(c.text);
    events_.clear();
    testing::LogCapture log;
    BattlePeer peer;
    peer.Start(Mode::Plain);
    client_.Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(PumpUntil("ready"));
    BattleMessage1014 big;
    for (auto* f : {&big.Data.Field1, &big.Data.Field2, &big.Data.Field3, &big.Data.Field4, &big.Data.Field5}) {
      *f = std::string(c.text, 'x');
    }
    peer.Send(big);
    peer.Send(Build("after"));
    ASSERT_TRUE(Pump([&] { return Saw("closed") || Saw("1014:after"); }));
    EXPECT_EQ(Saw("closed"), c.closes);
    EXPECT_EQ(log.Contains("went past 4096 bytes"), c.closes) << log.Dump();
    client_.Close();
  }
}

}  // namespace
}  // namespace kestrel::net::test
