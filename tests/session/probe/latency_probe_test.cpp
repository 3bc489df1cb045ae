// Latency probes against loopback battle peers that echo the probe's pings,
// on a manual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "core/EventMessenger.h"
#include "net/battle/messages/messages_probe.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "peers/BattlePeer.h"
#include "support/PumpUntil.h"
#include "session/LatencyProbe.h"
#include "support/LogCapture.h"

namespace kestrel::session {
namespace {

using peers::BattlePeer;

// Reads id 1 as the probe's ping and echoes it as the probe's reply of id 2.
void Echo(BattlePeer& peer) {
  peer.SetMessageClass(1, [] { return std::make_unique<net::BattleMessage1B>(); });
  peer.SetResponder(1, [](const BattlePeer::Received& r) {
    auto reply = std::make_shared<net::BattleMessage2B>();
    reply->Data.Field1 = static_cast<const net::BattleMessage1B&>(*r.message).Data.Field1;
    return std::vector<std::shared_ptr<net::IBattleMessage>>{reply};
  });
}

class ProbeTest : public ::testing::Test {
 protected:
  net::ManualTimerService timers_;
  net::MessageChannelSet channels_{timers_};
  std::atomic<double> now_{100.0};

  void SetUp() override {
    LatencyProbe::SetClock([this] { return now_.load(); });
  }
  void TearDown() override { LatencyProbe::SetClock(nullptr); }
  template <class P>
  bool Pump(P pred) {
    return kestrel::testing::PumpUntil([this] { channels_.UpdateAll(); }, pred);
  }
};

// Starting times of the five pings: early in the run, and just before the
// millisecond count passes 2^32 (about 49.7 days), so the pings wrap.
class ProbeEchoTest : public ProbeTest, public ::testing::WithParamInterface<double> {};

INSTANTIATE_TEST_SUITE_P(Clock, ProbeEchoTest, ::testing::Values(100.5, 4294967.296 - 0.25));

TEST_P(ProbeEchoTest, FiveEchoesGiveTheirMeanRoundedUp) {
  const double start = GetParam();
  now_ = start - 0.4;
  BattlePeer peer;
  Echo(peer);
  peer.Start(BattlePeer::Mode::Enciphered);
  // The peer's own probe pair, decoded from the client's id 1 by the probe's class.
  LatencyProbe probe(channels_, "127.0.0.1:" + std::to_string(peer.Port()), 7);
  int reported = -1;
  probe.onResult = [&](int region, int ms) {
    EXPECT_EQ(region, 7);
    reported = ms;
  };
  probe.Start();
  ASSERT_EQ(probe.GetState(), LatencyProbe::Connecting);
  ASSERT_TRUE(Pump([&] { return probe.GetState() == LatencyProbe::Connected; }));
  const double delays[] = {0.010, 0.011, 0.010, 0.012, 0.010};
  for (int k = 0; k < 5; ++k) {
    now_ = start + 0.1 * k;  // within the three seconds after connecting
    EXPECT_FALSE(probe.Step());  // one ping per step
    now_ = now_.load() + delays[k];
    ASSERT_TRUE(Pump([&] { return probe.Received() == k + 1; })) << k;
  }
  EXPECT_TRUE(probe.IsDone());
  EXPECT_EQ(probe.ResultMs(), 11);
  EXPECT_EQ(reported, 11);
  EXPECT_EQ(probe.Sent(), 5);
  kestrel::testing::LogCapture log;
  probe.OnMessage(0);  // late
  EXPECT_TRUE(log.Contains("late echo"));
  EXPECT_EQ(probe.ResultMs(), 11);
}

TEST_F(ProbeTest, SilencePastThreeSecondsEndsTheProbeWithoutAValue) {
  BattlePeer silent;
  silent.SetOpening(BattlePeer::Opening::Silent);  // never finishes its handshake
  silent.Start(BattlePeer::Mode::Plain);
  BattlePeer mute;  // connects, never echoes
  mute.SetMessageClass(1, [] { return std::make_unique<net::BattleMessage1B>(); });
  mute.Start(BattlePeer::Mode::Plain);
  LatencyProbe connecting(channels_, "127.0.0.1:" + std::to_string(silent.Port()), 1);
  LatencyProbe waiting(channels_, "127.0.0.1:" + std::to_string(mute.Port()), 2);
  connecting.Start();
  waiting.Start();
  ASSERT_TRUE(Pump([&] { return waiting.GetState() == LatencyProbe::Connected; }));
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(waiting.Step());
  ASSERT_TRUE(mute.WaitForMessages(5));
  now_ = now_.load() + 2.999;
  EXPECT_FALSE(connecting.Step());
  EXPECT_FALSE(waiting.Step());
  now_ = now_.load() + 0.002;
  EXPECT_TRUE(connecting.Step());
  EXPECT_TRUE(waiting.Step());
  EXPECT_EQ(connecting.ResultMs(), -1);
  EXPECT_EQ(waiting.ResultMs(), -1);
  EXPECT_EQ(waiting.Sent(), 7);  // steps are counted; pings stop at five
  EXPECT_EQ(mute.MessageCount(), 5u);
}

TEST_F(ProbeTest, ABadAddressOrPortEndsOnlyThatServersProbe) {
  BattlePeer a, b;
  Echo(a);
  Echo(b);
  a.Start(BattlePeer::Mode::Plain);
  b.Start(BattlePeer::Mode::Enciphered);
  kestrel::testing::LogCapture log;
  LatencyProbeSet set(channels_);
  std::map<int, int> results;
  set.SetResultSink([&](int region, int ms) { results[region] = ms; });
  set.SetSelectedValueSource([&] { return results.count(1) ? results[1] : -1; });
  set.AddTarget("127.0.0.1:" + std::to_string(a.Port()), 1);
  set.AddTarget("127.0.0.1:" + std::to_string(b.Port()), 2);
  for (const char* bad : {"no-colon", ":1234", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1:12x"}) {
    set.AddTarget(bad, 99);
  }
  set.Start();
  EXPECT_EQ(log.Count("no host:port address"), 6u);
  // Every step is 20 ms later; echoes come back in the same frame's channel update.
  ASSERT_TRUE(Pump([&] {
    now_ = now_.load() + 0.020;
    set.Update();
    return set.IsFinished();
  }));
  EXPECT_EQ(results.size(), 2u);
  EXPECT_GE(results[1], 0);
  EXPECT_GE(results[2], 0);
  EXPECT_EQ(results.count(99), 0u);
}

TEST_F(ProbeTest, AnUnusableSelectionRepeatsOnceThenTellsTheInterface) {
  int told = 0;
  Callback<> listener([&] { ++told; });
  EventMessenger::AddListener(LatencyProbeSet::UnusableEventId(), listener);
  LatencyProbeSet set(channels_);
  int starts = 0;
  set.SetTargetSource([&](LatencyProbeSet& s) {
    ++starts;
    s.AddTarget("unreachable", 5);
  });
  set.Start();
  set.Update();
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(set.Retries(), 1);
  EXPECT_FALSE(set.IsFinished());
  set.Update();
  EXPECT_TRUE(set.IsFinished());
  EXPECT_EQ(told, 1);
  EventMessenger::RemoveListener(LatencyProbeSet::UnusableEventId(), listener);
}

}  // namespace
}  // namespace kestrel::session
