/*
 * Drives a MessageChannelSet over real loopback sockets against a BattlePeer. The socket works in
 * the background, but handlers run inside UpdateAll, so tests pump it until a condition holds and
 * use the peer's waits for what arrives at the far end. Time for heartbeats is manual and moves
 * only when a test calls Advance. Channel 2 is the one with the login gate; further channels take
 * their ids from NextSerial. What the peer records is a list of ids in order of arrival, which
 * lets a later message prove that nothing was sent before it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "net/battle/runtime/BattleSocketClient.h"
#include "net/battle/runtime/ClientEvent.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "support/LogCapture.h"
#include "BattlePeer.h"

namespace kestrel::net {
namespace {

using namespace std::chrono_literals;
using test::BattlePeer;
using kestrel::testing::LogCapture;

// A message of any id without fields.
class IdMessage final : public IBattleMessage {
 public:
  explicit IdMessage(uint32_t id) : id_(id) {}
  uint32_t Id() const override { return id_; }
  // Writes nothing, so only the id goes out. BattlePeer parses all it receives as ids and would
  // take field bytes for further ones.
  void Write(NetWriter&) const override {}

 private:
  uint32_t id_;
};

// An incoming message without fields, so the peer can produce it by sending the bare id.
class BattleMessage2001 final : public IBattleMessage {
 public:
  static constexpr uint32_t MessageId = 2001;
  using HandlerType = MessageHandler<BattleMessage2001>;
  using CallbackType = MessageHandlerCallback<BattleMessage2001>;
  uint32_t Id() const override { return MessageId; }
  void Write(NetWriter&) const override {}
};

class CountingHandlers final : public IBattleHandlerObject {
 public:
  std::function<void()> onPong;
  int pongs = 0;
  void RegisterHandlers(BattleMessageRegistry& r) override {
    // Registered under this, the key by which RemoveHandlerObject later finds the entry. The
    // lambda also uses this, so the object must outlive any update that can still deliver to it.
    r.Add<BattleMessage2001>(this, [this](BattleSocketClient&, BattleMessage2001&) {
      // Counted before onPong runs, so a call that throws is counted too.
      ++pongs;
      if (onPong) onPong();
    });
  }
};

class ChannelSetTest : public ::testing::Test {
 protected:
  // Declared before set_, which is built on it, and so destroyed after it.
  ManualTimerService timers_;
  MessageChannelSet set_{timers_};
  BattlePeer peer_;
  bool loggedIn_ = false;
  int connected_ = 0, errors_ = 0, closed_ = 0, lastStatus_ = 0, statuses_ = 0;

  // The set asks this function when it sends and does not keep an early answer: flipping loggedIn_
  // takes effect at the next Send.
  void SetUp() override { set_.SetLoginAcceptedSource([this] { return loggedIn_; }); }

  // Channels registered through here share the same counters, so a test with two channels sees
  // their sum.
  void Count(int id) {
    set_.RegisterHandlers(
        id, Callback<>([this] { ++connected_; }), Callback<int>([this](const int& v) {
          ++statuses_;
          lastStatus_ = v;
        }),
        Callback<>([this] { ++errors_; }), Callback<>([this] { ++closed_; }));
  }
  // Updates before it tests pred, so pred sees what this round delivered. The short sleep leaves
  // the socket time to work, and after 10 s the result is false.
  template <class P>
  bool Pump(P pred) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      set_.UpdateAll();
      if (pred()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  void ConnectAndWait(int id, IBattleHandlerObject* handler = nullptr) {
    // Comparing with the earlier count instead of with 1 lets a test connect several times. A
    // failed ASSERT here leaves only this helper; the test itself goes on.
    const int before = connected_;
    set_.Connect(id, "127.0.0.1", peer_.Port(), handler);
    ASSERT_TRUE(Pump([&] { return connected_ > before; }));
  }
};

TEST(ChannelSerial, StartsAt10000) {
  ManualTimerService timers;
  MessageChannelSet set(timers);
  EXPECT_EQ(set.NextSerial(), 10000);
  EXPECT_EQ(set.NextSerial(), 10001);
}

TEST_F(ChannelSetTest, Channel2SendsOnlyTheLoginUntilTheLoginIsAccepted) {
  Count(2);
  ConnectAndWait(2);
  // Before the login 1100 and 7 are dropped, not queued: once it is accepted, only the new 1101
  // follows 1005.
  set_.Send(2, IdMessage(1100));
  set_.Send(2, IdMessage(1005));
  set_.Send(2, IdMessage(7));
  loggedIn_ = true;
  set_.Send(2, IdMessage(1101));
  ASSERT_TRUE(peer_.WaitForIds(1, 2));
  EXPECT_EQ(peer_.Ids(1), (std::vector<uint32_t>{1005, 1101}));

  // Other channels are never held back.
  loggedIn_ = false;
  const int other = set_.NextSerial();
  Count(other);
  ConnectAndWait(other);
  set_.Send(other, IdMessage(1100));
  ASSERT_TRUE(peer_.WaitForIds(2, 1));
  EXPECT_EQ(peer_.Ids(2), (std::vector<uint32_t>{1100}));
}

TEST_F(ChannelSetTest, SendingOrEnablingOnAMissingChannelTouchesNoOtherChannel) {
  Count(2);
  ConnectAndWait(2);
  loggedIn_ = true;
  // A serial that is handed out but never connected, so no channel exists under it.
  const int missing = set_.NextSerial();
  CountingHandlers handlers;
  set_.Send(missing, IdMessage(1005));
  set_.EnableHeartbeat(missing, true);
  set_.AddHandlerObject(missing, &handlers);
  EXPECT_EQ(set_.ChannelCount(), 1u) << "no channel is made by the calls";
  EXPECT_FALSE(set_.IsChannelConnected(missing));

  // Nothing of it reached the peer on the open channel, and its heartbeat is its own.
  set_.Send(2, IdMessage(1101));
  ASSERT_TRUE(peer_.WaitForIds(1, 1));
  // Passes one two-second tick. Channel 2 sends its heartbeat although nobody enabled it, so
  // heartbeats are on by default.
  timers_.Advance(2100ms);
  ASSERT_TRUE(peer_.WaitForIds(1, 2));
  // Gives a stray message time to arrive before the exact comparison.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(peer_.Ids(1), (std::vector<uint32_t>{1101, BattleMessage2000::MessageId}));
}

TEST_F(ChannelSetTest, ConnectingAConnectedChannelRaisesAndChangesNothing) {
  Count(2);
  ConnectAndWait(2);
  // The refused call must not replace the remembered address, hence the different host and port
  // here and the Port check after it.
  EXPECT_THROW(set_.Connect(2, "127.0.0.2", 1, nullptr), ChannelError);
  EXPECT_EQ(set_.Port(), peer_.Port());
  EXPECT_TRUE(set_.IsChannelConnected(2));
  EXPECT_THROW(set_.Connect(2, nullptr), ChannelError);
  EXPECT_EQ(peer_.Ids(1).size(), 0u);
}

TEST(ChannelReconnect, WithoutARememberedAddressRaises) {
  ManualTimerService timers;
  MessageChannelSet set(timers);
  EXPECT_THROW(set.Connect(2, nullptr), ChannelError);
  // The failed call must not leave an unconnected channel behind.
  EXPECT_EQ(set.ChannelCount(), 0u);
}

TEST_F(ChannelSetTest, HeartbeatEveryTwoSecondsWhileConnected) {
  std::atomic<int> hooks = 0;
  set_.SetHeartbeatSentHook([&](std::chrono::steady_clock::time_point) { ++hooks; });
  Count(2);
  ConnectAndWait(2);
  EXPECT_EQ(connected_, 1);
  timers_.Advance(1999ms);
  set_.Send(2, IdMessage(1005));  // a marker: anything sent before it would arrive first
  ASSERT_TRUE(peer_.WaitForIds(1, 1));
  timers_.Advance(1ms);
  // Spans two periods and must fire both ticks: with the one at 2000 ms that makes three
  // heartbeats after the marker.
  timers_.Advance(4000ms);
  ASSERT_TRUE(peer_.WaitForIds(1, 4));
  EXPECT_EQ(peer_.Ids(1), (std::vector<uint32_t>{1005, 2000, 2000, 2000}));
  EXPECT_EQ(hooks.load(), 3);

  set_.EnableHeartbeat(2, false);
  // Five periods pass with the heartbeat off. Had any been sent, the fifth id would be 2000 and
  // not the marker.
  timers_.Advance(10s);
  set_.Send(2, IdMessage(1005));
  ASSERT_TRUE(peer_.WaitForIds(1, 5));
  EXPECT_EQ(peer_.Ids(1).back(), 1005u);
  EXPECT_EQ(connected_, 1);  // Connected reached the handler once
}

TEST(ChannelHeartbeat, NoHeartbeatBeforeTheClientIsConnected) {
  ManualTimerService timers;
  MessageChannelSet set(timers);
  BattlePeer peer(/*sendModeByte=*/false);
  int connected = 0;
  set.RegisterHandlers(2, Callback<>([&] { ++connected; }), nullptr, nullptr, nullptr);
  set.Connect(2, "127.0.0.1", peer.Port(), nullptr);
  ASSERT_TRUE(peer.WaitForAccepts(1));
  set.UpdateAll();
  // Switched on explicitly, so that the silence at the next tick comes from the connection state
  // and not from the switch.
  set.EnableHeartbeat(2, true);
  timers.Advance(2000ms);  // the tick finds the client connecting: nothing is sent
  peer.SendModeByte();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (connected == 0 && std::chrono::steady_clock::now() < deadline) {
    set.UpdateAll();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(connected, 1);
  timers.Advance(2000ms);
  ASSERT_TRUE(peer.WaitForIds(1, 1));
  // Exactly one: the tick that came too early was skipped, not saved up for later.
  EXPECT_EQ(peer.Ids(1), (std::vector<uint32_t>{2000}));
}

TEST_F(ChannelSetTest, ClosedChannelIsGoneAndAFreshOneConnectsAgain) {
  // Starts as true, so the test also fails if the handler never runs.
  bool connectedInClosedHandler = true;
  set_.RegisterHandlers(2, Callback<>([this] { ++connected_; }), nullptr, nullptr, Callback<>([&] {
                          ++closed_;
                          connectedInClosedHandler = set_.IsChannelConnected(2);
                        }));
  ConnectAndWait(2);
  set_.CloseChannel(2);
  // No update was pumped in between: CloseChannel calls the Closed handler before it returns. By
  // then the channel must already count as not connected.
  EXPECT_EQ(closed_, 1);
  EXPECT_FALSE(connectedInClosedHandler);
  EXPECT_FALSE(set_.IsChannelConnected(2));
  EXPECT_EQ(set_.ChannelCount(), 0u);
  // Connects without registering again, so the handlers outlive CloseChannel. CloseAll removes
  // them as well.
  ConnectAndWait(2);
  EXPECT_EQ(connected_, 2);
  EXPECT_TRUE(set_.IsChannelConnected(2));
}

TEST_F(ChannelSetTest, CloseAllTellsEveryClosedHandlerAndEmptiesBothMaps) {
  Count(2);
  const int other = set_.NextSerial();
  Count(other);
  ConnectAndWait(2);
  ConnectAndWait(other);
  set_.CloseAll();
  EXPECT_EQ(closed_, 2);
  EXPECT_EQ(set_.ChannelCount(), 0u);
  EXPECT_EQ(set_.HandlerSetCount(), 0u);
}

TEST_F(ChannelSetTest, LostConnectionRaisesErrorAndRemovesTheChannel) {
  Count(2);
  ConnectAndWait(2);
  peer_.CloseLatest();
  ASSERT_TRUE(Pump([&] { return errors_ > 0; }));
  // A connection lost after it was up raises Error and removes the channel. An attempt that fails
  // raises Status and keeps it.
  EXPECT_EQ(errors_, 1);
  EXPECT_EQ(set_.ChannelCount(), 0u);
  EXPECT_EQ(statuses_, 0);
}

TEST_F(ChannelSetTest, FailedConnectRaisesStatusOnceAndKeepsTheChannel) {
  int port = 0;
  {
    // Leaving the block destroys the peer and frees its port, so the connect below is refused.
    BattlePeer gone;  // a port that nothing listens on once it closes
    port = gone.Port();
  }
  LogCapture log;
  Count(2);
  set_.Connect(2, "127.0.0.1", port, nullptr);
  ASSERT_TRUE(Pump([&] { return statuses_ > 0; }));
  EXPECT_EQ(lastStatus_, 1);
  EXPECT_EQ(errors_, 0);
  EXPECT_EQ(set_.ChannelCount(), 1u);
  // The kept channel connects again; its Status already fired once.
  set_.Connect(2, nullptr);
  // Waits on the client's state because no handler will announce this second failure. The extra
  // update then gives a wrongly repeated Status its chance to show up.
  ASSERT_TRUE(Pump([&] { return set_.GetChannel(2)->ClientState() == 0; }));
  set_.UpdateAll();
  EXPECT_EQ(statuses_, 1);
}

TEST_F(ChannelSetTest, UnregisteredIdIsLoggedAndEndsTheChannel) {
  LogCapture log;
  Count(2);
  ConnectAndWait(2);
  peer_.SendId(999);
  ASSERT_TRUE(Pump([&] { return errors_ > 0; }));
  EXPECT_EQ(errors_, 1);
  EXPECT_TRUE(log.Contains("999"));
  EXPECT_EQ(set_.ChannelCount(), 0u);
}

TEST_F(ChannelSetTest, IdBeyond32BitsDoesNotWrapOntoARegisteredOne) {
  CountingHandlers handlers;
  Count(2);
  ConnectAndWait(2, &handlers);
  // Cut to 32 bits this id would be 2001, which handlers has registered. It must count as unknown
  // and end the channel instead.
  peer_.SendId((uint64_t{1} << 32) + 2001);
  ASSERT_TRUE(Pump([&] { return errors_ > 0; }));
  EXPECT_EQ(handlers.pongs, 0);
  EXPECT_EQ(set_.ChannelCount(), 0u);
}

TEST_F(ChannelSetTest, ReceivedMessagesReachTheHandlerObjectOnTheMainThread) {
  CountingHandlers handlers;
  std::thread::id seen;
  handlers.onPong = [&] { seen = std::this_thread::get_id(); };
  Count(2);
  ConnectAndWait(2, &handlers);
  peer_.SendId(2001);
  peer_.SendId(2001);
  ASSERT_TRUE(Pump([&] { return handlers.pongs == 2; }));
  // Handlers run on the thread that calls UpdateAll, here the test's own, so they need no locking
  // against it.
  EXPECT_EQ(seen, std::this_thread::get_id());
  set_.RemoveHandlerObject(2, &handlers);
  EXPECT_EQ(set_.GetChannel(2)->Registry().Count(), 0u);
}

// The channel tells how full its client's receive queue got against the queue's bounds.
TEST_F(ChannelSetTest, TheChannelReportsItsClientsQueueBoundsAndPeak) {
  CountingHandlers handlers;
  Count(2);
  ConnectAndWait(2, &handlers);
  peer_.SendId(2001);
  peer_.SendId(2001);
  ASSERT_TRUE(Pump([&] { return handlers.pongs == 2; }));
  const MessageChannel::QueueReport queue = set_.GetChannel(2)->ClientQueue();
  const BattleQueueLimits defaults;
  EXPECT_EQ(queue.maxMessages, defaults.maxMessages);
  EXPECT_EQ(queue.maxBytes, defaults.maxBytes);
  // Timing decides the peak: it is 1 if an update drains the first message before the second
  // arrives, and 2 if both wait together.
  EXPECT_GE(queue.peakMessages, 1u);
  EXPECT_LE(queue.peakMessages, 2u);
  EXPECT_GT(queue.peakBytes, 0u);
  set_.RemoveHandlerObject(2, &handlers);
}

TEST_F(ChannelSetTest, AnErrorInOneChannelDoesNotStopTheOthers) {
  CountingHandlers throwing, counting;
  throwing.onPong = [] { throw std::runtime_error("handler failed"); };
  Count(2);
  ConnectAndWait(2, &throwing);
  const int other = set_.NextSerial();
  Count(other);
  ConnectAndWait(other, &counting);
  LogCapture log;
  // Channel 2 (updated first) throws in the same frames; the other is still processed.
  peer_.SendId(2001, 1);
  // Waits for the first throw alone, so at least one is sure to be in the log. The second may
  // still be on its way when the other channel's message is counted.
  ASSERT_TRUE(Pump([&] { return throwing.pongs == 1; }));
  peer_.SendId(2001, 1);
  peer_.SendId(2001, 2);
  ASSERT_TRUE(Pump([&] { return counting.pongs == 1; }));
  EXPECT_GE(log.Count("handler failed"), 1u);
  // A throwing handler is logged and the channel stays open, unlike an unregistered id, which ends
  // it.
  EXPECT_TRUE(set_.IsChannelConnected(2));
}

TEST_F(ChannelSetTest, HandlersRegisteredAfterTheChannelWasMadeAreReached) {
  set_.Connect(2, "127.0.0.1", peer_.Port(), nullptr);
  // Not too late: Connected is delivered by an update, and the first one runs in Pump below.
  Count(2);
  ASSERT_TRUE(Pump([&] { return connected_ == 1; }));
  set_.RemoveHandlers(2);
  EXPECT_EQ(set_.HandlerSetCount(), 0u);
}

// Heartbeats on the timer thread against sends, connects and closes on the
// main thread. A lock taken in the wrong order deadlocks here (the CTest
// timeout ends it) and ThreadSanitizer reports the inversion.
TEST_F(ChannelSetTest, HeartbeatsRaceMainThreadWorkWithoutDeadlock) {
  // Set before the ticker thread starts. With the login accepted, the 1100 messages pass the gate
  // and reach the socket code.
  loggedIn_ = true;
  Count(2);
  std::atomic<bool> stop = false;
  // Each step is a full heartbeat period, so ticks keep falling due during the main thread's work.
  std::thread ticker([&] {
    while (!stop) timers_.Advance(2000ms);
  });
  for (int round = 0; round < 20; ++round) {
    ConnectAndWait(2);
    for (int i = 0; i < 20; ++i) {
      set_.Send(2, IdMessage(1100));
      set_.EnableHeartbeat(2, i % 2 == 0);
      set_.UpdateAll();
    }
    set_.CloseChannel(2);
  }
  stop = true;
  // The thread uses stop and timers_ by reference and must be joined before they go; destroying a
  // joinable std::thread ends the process.
  ticker.join();
  EXPECT_EQ(closed_, 20);
}

}  // namespace
}  // namespace kestrel::net
