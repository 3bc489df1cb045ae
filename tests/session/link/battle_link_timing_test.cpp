// The battle link's times, written by the channel's and the socket's threads
// and read by any other while they write.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "session/BattleLinkTiming.h"
#include "support/LogCapture.h"

namespace kestrel::session {
namespace {

engine::DateTime At(int64_t ticks) { return engine::DateTime(ticks, engine::DateTimeKind::Utc); }

// The times belong to a singleton, and each value has a single writing thread. That is what lets
// the reader expect received ticks that never go down.
TEST(BattleLinkTimingTest, TwoWritersAndAReaderShareTheTimesWithoutARace) {
  BattleLinkTiming& timing = BattleLinkTiming::GetInstance();
  constexpr int kRounds = 20000;
  std::atomic<bool> done{false};
  std::thread channel([&] {
    // Counting up from 1 makes every written tick larger than the last, which the reader's order
    // check depends on.
    for (int i = 1; i <= kRounds; ++i) {
      timing.SetLastHeartbeatSent(At(i));
      timing.SetLastSend(At(i));
    }
  });
  std::thread socket([&] {
    for (int i = 1; i <= kRounds; ++i) {
      timing.SetLastReceive(At(i));
      timing.SetLatency(i % 500);
    }
  });
  int64_t seen = 0;
  std::thread reader([&] {
    // The reader runs until both writers have been joined, so it overlaps all of their writes. The
    // flag must be set before the reader is joined, or this loop would never end.
    while (!done.load()) {
      const int64_t ticks = timing.GetLastReceive().Ticks();
      EXPECT_GE(ticks, seen);  // one writer: never goes back
      seen = ticks;
      EXPECT_GE(timing.GetLatency(), 0);
      (void)timing.GetLastSend();
    }
  });
  channel.join();
  socket.join();
  done = true;
  reader.join();
  EXPECT_EQ(timing.GetLastHeartbeatSent().Ticks(), kRounds);
  EXPECT_EQ(timing.GetLastSend().Ticks(), kRounds);
  EXPECT_EQ(timing.GetLastReceive().Ticks(), kRounds);
  // The last round writes 20000 % 500, which is 0.
  EXPECT_EQ(timing.GetLatency(), kRounds % 500);
}

TEST(BattleLinkTimingTest, TheLatencyIsOnlyWrittenWhileTheLogFileIsOpen) {
  kestrel::testing::LogCapture log;
  BattleLinkTiming::GetInstance().SetLatency(42);
  EXPECT_EQ(BattleLinkTiming::GetInstance().GetLatency(), 42);
  EXPECT_EQ(log.Count(), 0u) << log.Dump();
  // The singleton keeps its value after the test, so 42 is not left behind.
  BattleLinkTiming::GetInstance().SetLatency(1);
}

}  // namespace
}  // namespace kestrel::session
