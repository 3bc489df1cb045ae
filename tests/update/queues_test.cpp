#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UpdateFixture.h"
#include "update/FileWriteQueue.h"
#include "core/TimerService.h"
#include "update/WebRequestQueue.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"

namespace kestrel::testing {
namespace {

using app::FileWriteQueue;
using app::FileWriteRequest;
using app::WebRequestData;
using app::WebRequestQueue;
using Fault = peers::UpdatePeer::Fault;

class QueueTest : public UpdateTest {
 protected:
  WebRequestQueue& queue = WebRequestQueue::GetInstance();
};

TEST_F(QueueTest, OneStartPerFrameOutsideBurstMode) {
  auto file = dir.Write("pkg/a.txt", "abc");
  int ok = 0;
  for (int i = 0; i < 120; ++i) {
    WebRequestData d;
    d.Url = "file://" + file.string();
    d.OnSuccess = [&](const auto& r) { ok += r->downloadHandler()->text() == "abc"; };
    queue.Enqueue(d);
  }
  for (int frame = 1; frame <= 3; ++frame) {
    Frame();
    EXPECT_EQ(queue.StartedThisFrame(), 1);
    EXPECT_EQ(queue.PendingCount(), 120 - frame);
  }
  // A frame in which no real time passed starts nothing.
  Frame(0);
  EXPECT_EQ(queue.StartedThisFrame(), 0);
  ASSERT_TRUE(RunUntil([&] { return ok == 120; }));
  EXPECT_EQ(queue.Running(), 0);
}

TEST_F(QueueTest, BurstModeStartsAHundredAFrameAndCapsRequestsInFlightAtTwoHundred) {
  peer.PutFile("slow", "x");
  peer.SetFault("slow", Fault::Stall);
  queue.SetRequestTimeout(2);
  int failures = 0;
  for (int i = 0; i < 250; ++i) {
    WebRequestData d;
    d.Url = peer.Url("slow");
    d.mRetryLimit = 0;
    d.OnFailure = [&](const auto&) { ++failures; };
    queue.Enqueue(d);
  }
  queue.SetBurstMode(true);
  Frame();
  EXPECT_EQ(queue.StartedThisFrame(), 100);
  Frame();
  EXPECT_EQ(queue.StartedThisFrame(), 100);
  EXPECT_EQ(queue.Running(), 200);
  Frame();
  EXPECT_EQ(queue.StartedThisFrame(), 0);
  EXPECT_EQ(queue.PendingCount(), 50);
  ASSERT_TRUE(RunUntil([&] { return failures == 250; }));
}

TEST_F(QueueTest, FailuresAreRetriedASecondApartUpToTheLimit) {
  peer.PutFile("f", "x");
  peer.SetFault("f", Fault::NotFound);
  struct Case {
    std::optional<int32_t> limit;
    int tries;
  };
  for (Case c : {Case{std::nullopt, 13}, Case{1, 2}, Case{0, 1}}) {
    SCOPED_TRACE(c.tries);
    peer.ResetCounts();
    std::vector<float> retryTimes;
    int failures = 0, successes = 0;
    int64_t code = 0;
    WebRequestData d;
    d.Url = peer.Url("f");
    d.mRetryLimit = c.limit;
    d.OnRetry = [&](const auto&) { retryTimes.push_back(engine::Time::realtimeSinceStartup()); };
    d.OnFailure = [&](const auto& r) {
      ++failures;
      code = r->responseCode();
    };
    d.OnSuccess = [&](const auto&) { ++successes; };
    queue.Enqueue(d);
    ASSERT_TRUE(RunUntil([&] { return failures > 0; }));
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(code, 404);
    EXPECT_EQ(peer.RequestCount("f"), c.tries);
    ASSERT_EQ(static_cast<int>(retryTimes.size()), c.tries - 1);
    for (size_t i = 1; i < retryTimes.size(); ++i) EXPECT_GE(retryTimes[i] - retryTimes[i - 1], 1.0f);
  }
}

TEST_F(QueueTest, UnreachableNetworkHoldsRequestsWithoutCountingRetries) {
  peer.PutFile("f", "x");
  engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
  int retries = 0, successes = 0;
  WebRequestData d;
  d.Url = peer.Url("f");
  d.OnRetry = [&](const auto&) { ++retries; };
  d.OnSuccess = [&](const auto&) { ++successes; };
  queue.Enqueue(d);
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_EQ(queue.PendingCount(), 1);
  EXPECT_EQ(queue.Running(), 0);
  EXPECT_EQ(peer.TotalRequests(), 0);
  engine::Network::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  ASSERT_TRUE(RunUntil([&] { return successes == 1; }));
  EXPECT_EQ(retries, 0);
  EXPECT_EQ(peer.RequestCount("f"), 1);
}

TEST_F(QueueTest, HeadersFromOnCreatedAndBackslashesInAddresses) {
  peer.PutFile("a/b.bin", "0123456789");
  std::string got;
  WebRequestData d;
  d.Url = peer.BaseUrl() + "\\a\\b.bin";
  d.OnCreated = [](const auto& r) { r->SetRequestHeader("Range", "bytes=3-5"); };
  d.OnSuccess = [&](const auto& r) { got = r->downloadHandler()->text(); };
  queue.Enqueue(d);
  ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
  EXPECT_EQ(got, "345");
}

TEST_F(QueueTest, ABodyOverItsCapFailsTheRequest) {
  peer.PutFile("small.bin", "0123456789");
  peer.PutFile("endless.bin", "x");
  peer.SetFault("endless.bin", Fault::EndlessBody);
  struct Case {
    const char* path;
    uint64_t cap;
    bool ok;
  };
  for (const Case& c : {Case{"small.bin", 10, true}, Case{"small.bin", 9, false}, Case{"endless.bin", 1 << 20, false}}) {
    SCOPED_TRACE(std::string(c.path) + " capped at " + std::to_string(c.cap));
    std::string error;
    bool done = false, ok = false;
    WebRequestData d;
    d.Url = peer.BaseUrl() + "/" + c.path;
    d.mRetryLimit = 0;
    d.MaxBodySize = c.cap;
    d.OnSuccess = [&](const auto&) { done = ok = true; };
    d.OnFailure = [&](const auto& r) {
      done = true;
      error = r ? r->error() : "";
    };
    queue.Enqueue(d);
    ASSERT_TRUE(RunUntil([&] { return done; }));
    EXPECT_EQ(ok, c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("longer than"), std::string::npos) << error;
    }
  }
}

TEST_F(QueueTest, FileWritesWholeAtOffsetsAndFailures) {
  auto& writes = FileWriteQueue::GetInstance();
  std::vector<int> done;  // 1 ok, 0 failed, in completion order
  auto write = [&](std::filesystem::path p, std::string bytes, bool whole, int64_t offset) {
    FileWriteRequest w;
    w.Path = p.string();
    w.Data.assign(bytes.begin(), bytes.end());
    w.WholeFile = whole;
    w.Offset = offset;
    w.OnDone = [&](bool ok) { done.push_back(ok ? 1 : 0); };
    writes.Enqueue(std::move(w));
  };
  auto target = dir / "new/folder/f.bin";
  write(target, "hello world", true, 0);
  write(target, "HELLO", false, 0);
  write(target, "end", false, 14);  // past the end: the file grows
  dir.Write("blocker", "a file, not a folder");
  write(dir / "blocker/x.bin", "x", true, 0);
  write(target.string() + "-neg", "x", false, -1);
  Frame();
  EXPECT_EQ(done, (std::vector<int>{1, 1, 1, 0, 0}));
  EXPECT_EQ(TempDir::Read(target), std::string("HELLO world\0\0\0end", 17));

  // At most 100 writes start in a frame.
  done.clear();
  for (int i = 0; i < 150; ++i) write(dir / ("many/" + std::to_string(i)), "x", true, 0);
  Frame();
  EXPECT_EQ(done.size(), 100u);
  Frame();
  EXPECT_EQ(done.size(), 150u);
}

TEST_F(QueueTest, TimersRunOnceTheirDelayHasPassedInSchedulingOrder) {
  auto& timers = kestrel::TimerService::GetInstance();
  std::vector<int> order;
  timers.Schedule(0.5f, [&] { order.push_back(2); });
  timers.Schedule(0.2f, [&] { order.push_back(1); });
  timers.Schedule(0.2f, [&] {
    order.push_back(11);
    timers.Schedule(0, [&] { order.push_back(3); });  // waits for the next update
  });
  Frame(0.3);
  EXPECT_EQ(order, (std::vector<int>{1, 11}));
  Frame(0.3);
  EXPECT_EQ(order, (std::vector<int>{1, 11, 2, 3}));  // in the order they were scheduled
  Frame(5);
  EXPECT_EQ(order.size(), 4u);
}

}  // namespace
}  // namespace kestrel::testing
