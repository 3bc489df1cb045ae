// Background jobs on the worker pool and inline, and the growable native lists they fill.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "engine/Jobs.h"
#include "engine/NativeList.h"
#include "support/LogCapture.h"

namespace kestrel::engine {
namespace {

// The worker count belongs to the whole process, so the fixture sets it back to none after each
// test, even one that failed early.
class JobSystemTest : public ::testing::Test {
 protected:
  ~JobSystemTest() override { JobSystem::SetWorkerCount(0); }
};

TEST_F(JobSystemTest, WithoutWorkersAJobRunsInsideSchedule) {
  JobSystem::SetWorkerCount(0);
  int ran = 0;
  // With no workers the job runs on the calling thread before Schedule returns, so the plain int
  // needs no lock.
  JobHandle h = JobSystem::Schedule([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(h.IsCompleted());
  h.Complete();
  EXPECT_EQ(ran, 1) << "completing a finished job does not run it again";
  EXPECT_TRUE(JobHandle().IsCompleted()) << "a handle that names no job reads as done";
  EXPECT_FALSE(h == JobHandle());
  EXPECT_TRUE(h == h);
}

TEST_F(JobSystemTest, WorkersRunEveryJobAndCompleteWaitsForItsResult) {
  JobSystem::SetWorkerCount(3);
  ASSERT_EQ(JobSystem::WorkerCount(), 3);
  constexpr int kJobs = 200;
  std::vector<NativeList<int>> outputs;
  std::vector<JobHandle> handles;
  for (int j = 0; j < kJobs; ++j) {
    // Copies of the list share one storage, so the copy kept in outputs sees what the job adds to
    // its captured copy, even after the 513th item makes the list grow.
    NativeList<int> out(512, Allocator::Persistent);
    outputs.push_back(out);
    handles.push_back(JobSystem::Schedule([out, j]() mutable {
      for (int i = 0; i < 600; ++i) out.Add(i + j);  // grows past its capacity
    }));
  }
  for (int j = 0; j < kJobs; ++j) {
    // The list may be read only after this wait; before it a worker could still be adding items.
    handles[static_cast<size_t>(j)].Complete();
    ASSERT_TRUE(handles[static_cast<size_t>(j)].IsCompleted());
    ASSERT_EQ(outputs[static_cast<size_t>(j)].Length(), 600);
    EXPECT_EQ(outputs[static_cast<size_t>(j)][599], 599 + j);
  }
  JobSystem::SetWorkerCount(0);  // joins the workers after their queue
  EXPECT_EQ(JobSystem::WorkerCount(), 0);
}

TEST_F(JobSystemTest, AThrowingJobIsLoggedAndStillCountsAsFinished) {
  // The same rules must hold for a job run inline and for one run on a worker.
  for (int workers : {0, 2}) {
    JobSystem::SetWorkerCount(workers);
    // Made anew in each round, so the count of one error covers that round alone.
    testing::LogCapture log;
    std::atomic<int> after{0};
    JobHandle bad = JobSystem::Schedule([] { throw std::runtime_error("bad mesh"); });
    JobHandle good = JobSystem::Schedule([&] { after = 1; });
    // Complete does not pass the job's exception on to the waiting thread; the log is where it
    // shows.
    bad.Complete();
    good.Complete();
    EXPECT_TRUE(bad.IsCompleted());
    EXPECT_EQ(after.load(), 1);
    EXPECT_EQ(log.Count(LogType::Error, "bad mesh"), 1u) << workers << " workers\n" << log.Dump();
  }
}

TEST(NativeListTest, CopiesShareOneListAndClearKeepsTheCapacity) {
  NativeList<float> a(512, Allocator::Persistent);
  EXPECT_TRUE(a.IsCreated());
  EXPECT_EQ(a.Capacity(), 512);
  NativeList<float> b = a;
  b.Add(1.5f);
  // Growing from 1 item to 3 keeps the 1.5 and fills the new places with zero.
  b.Resize(3);
  EXPECT_EQ(a.Length(), 3);
  EXPECT_EQ(a[0], 1.5f);
  EXPECT_EQ(a[2], 0.0f);
  a.Clear();
  EXPECT_EQ(b.Length(), 0);
  EXPECT_EQ(b.Capacity(), 512);
  // Disposing through one copy ends the list for the others: b then reads as not created with
  // length 0, and adding to it throws.
  a.Dispose();
  EXPECT_FALSE(b.IsCreated());
  EXPECT_EQ(b.Length(), 0);
  EXPECT_THROW(b.Add(1), NativeArrayDisposedError);
  a.Dispose();  // twice does nothing
  EXPECT_FALSE(NativeList<int>().IsCreated());
}

}  // namespace
}  // namespace kestrel::engine
