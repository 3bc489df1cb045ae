#include "core/ThrottledQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/Clock.h"
#include "engine/Player.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

struct Request {
  int id;
};

// A queue with settable limits and a clock the test drives.
class TestQueue : public ThrottledQueue<TestQueue, Request> {
 public:
  int maxActive = -1;
  int maxPerFrame = -1;
  float minInterval = 0.0f;
  float clock = 100.0f;
  float stepPerRequest = 0.0f;
  int failId = -1;
  std::vector<int> processed;
  std::function<void(Request&)> extra;

  int MaxActive() const override { return maxActive; }
  int MaxPerFrame() const override { return maxPerFrame; }
  float MinInterval() const override { return minInterval; }

 protected:
  float Now() const override { return clock; }
  void Process(Request& r) override {
    processed.push_back(r.id);
    clock += stepPerRequest;
    if (extra) extra(r);
    if (r.id == failId) throw std::runtime_error("process failed");
  }
};

void EnqueueRange(TestQueue& q, int n) {
  for (int i = 1; i <= n; ++i) q.Enqueue(Request{i});
}

TEST(ThrottledQueue, DefaultLimitsProcessEverythingInArrivalOrder) {
  TestQueue q;
  q.Init();
  EnqueueRange(q, 150);  // beyond the preallocated 100
  q.Update();
  ASSERT_EQ(q.processed.size(), 150u);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(q.processed[static_cast<size_t>(i)], i + 1);
  EXPECT_EQ(q.ActiveCount(), 0);
}

TEST(ThrottledQueue, PerFrameLimit) {
  TestQueue q;
  q.maxPerFrame = 2;
  EnqueueRange(q, 5);
  q.Update();
  EXPECT_EQ(q.processed, (std::vector<int>{1, 2}));
  q.Update();
  q.Update();
  EXPECT_EQ(q.processed, (std::vector<int>{1, 2, 3, 4, 5}));

  TestQueue never;
  never.maxPerFrame = 0;
  EnqueueRange(never, 3);
  never.Update();
  EXPECT_TRUE(never.processed.empty());
  EXPECT_EQ(never.PendingCount(), 3);

  TestQueue noActive;
  noActive.maxActive = 0;
  EnqueueRange(noActive, 1);
  noActive.Update();
  EXPECT_TRUE(noActive.processed.empty());
}

TEST(ThrottledQueue, IntervalOfExactlyTheMinimumIsTooShort) {
  TestQueue q;
  q.minInterval = 0.5f;
  q.clock = 10.0f;
  q.stepPerRequest = 0.25f;  // time passes within the frame, but less than the interval
  EnqueueRange(q, 3);
  q.Update();
  EXPECT_EQ(q.processed, (std::vector<int>{1}));
  EXPECT_EQ(q.LastProcessTime(), 10.0f);
  q.clock = 10.5f;  // exactly 0.5 s since the last request
  q.Update();
  EXPECT_EQ(q.processed.size(), 1u);
  q.clock = 10.5625f;  // just over
  q.Update();
  EXPECT_EQ(q.processed, (std::vector<int>{1, 2}));
}

TEST(ThrottledQueue, RequestEnqueuedByProcessIsSeenBySameLoop) {
  TestQueue q;
  q.extra = [&](Request& r) {
    if (r.id == 1) q.Enqueue(Request{99});
  };
  EnqueueRange(q, 1);
  q.Update();
  EXPECT_EQ(q.processed, (std::vector<int>{1, 99}));
}

TEST(ThrottledQueue, FailingProcessLosesOnlyThatRequest) {
  testing::LogCapture cap;
  TestQueue q;
  q.maxActive = 1;
  q.failId = 2;
  EnqueueRange(q, 4);
  q.Update();
  EXPECT_EQ(q.processed, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(q.ActiveCount(), 0);  // not left raised, so a finite MaxActive does not stall
  EXPECT_TRUE(cap.Contains("lost"));
  EXPECT_TRUE(cap.Contains("process failed"));
}

TEST(ThrottledQueue, ReleaseDropsPendingRequests) {
  TestQueue q;
  q.maxPerFrame = 1;
  EnqueueRange(q, 3);
  q.Update();
  q.Release();
  q.Update();
  EXPECT_EQ(q.processed, (std::vector<int>{1}));
  EXPECT_EQ(q.PendingCount(), 0);
  q.Enqueue(Request{7});  // still usable after release
  q.Update();
  EXPECT_EQ(q.processed.back(), 7);
}

// Without a clock of its own, a queue reads the engine's real time.
class EngineClockQueue : public ThrottledQueue<EngineClockQueue, Request> {
 public:
  float MinInterval() const override { return 0.5f; }
  std::vector<int> processed;

 protected:
  void Process(Request& r) override { processed.push_back(r.id); }
};

TEST(ThrottledQueue, TheDefaultClockIsTheEnginesRealTimeAndMayStartAgain) {
  EngineClockQueue q;
  q.Init();
  for (int i = 1; i <= 3; ++i) q.Enqueue(Request{i});
  {
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Player player(clock);
    clock->AdvanceSeconds(10.0);
    q.Update();
    EXPECT_EQ(q.processed, (std::vector<int>{1}));
    clock->AdvanceSeconds(0.5);  // exactly the interval is too short
    q.Update();
    EXPECT_EQ(q.processed.size(), 1u);
    clock->AdvanceSeconds(0.01);
    q.Update();
    EXPECT_EQ(q.processed, (std::vector<int>{1, 2}));
  }
  // A new player's real time starts again near 0: the queue does not wait for
  // it to catch up with the old one.
  auto clock = std::make_shared<engine::ManualClock>();
  engine::Player player(clock);
  clock->AdvanceSeconds(0.1);
  q.Update();
  EXPECT_EQ(q.processed, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace kestrel
