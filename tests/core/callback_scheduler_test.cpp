/*
 * Checks a scheduler that runs the registered actions on each Update and recycles their handles.
 * Disposing a handle stops its action, and a later Update collects the handle into a pool. The
 * scheduler is one shared instance, so its pool carries over from test to test; counts are
 * therefore compared with values read earlier in the same test.
 */
#include "core/CallbackScheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel {
namespace {

class CallbackSchedulerTest : public ::testing::Test {
 protected:
  CallbackScheduler& s = CallbackScheduler::GetInstance();
  std::vector<ActionHandle*> added;
  std::string trace;

  ActionHandle& Add(ActionHandle::Action a) {
    ActionHandle& h = s.Add(std::move(a));
    added.push_back(&h);
    return h;
  }
  void TearDown() override {
    // All handles are disposed before the Update that collects them, because the actions capture
    // locals of the finished test body and must not run again. A recycled handle can be in the
    // list more than once, so Dispose may be repeated on it.
    for (ActionHandle* h : added) h->Dispose();
    s.Update();
  }
};

TEST_F(CallbackSchedulerTest, RunsInOrderEveryFrameUntilDisposed) {
  ActionHandle& a = Add([&] { trace += "a"; });
  Add([&] { trace += "b"; });
  s.Update();
  s.Update();
  a.Dispose();
  s.Update();
  EXPECT_EQ(trace, "ababb");
}

TEST_F(CallbackSchedulerTest, SelfDisposeRunsOnceAndRecyclesAfterTheRun) {
  // Declared first and captured by reference, since the lambda is built before Add returns the
  // handle it will dispose.
  ActionHandle* self = nullptr;
  self = &Add([&] {
    trace += "s";
    self->Dispose();
  });
  Add([&] { trace += "x"; });
  // Counted once both are added: the adds may have taken handles from the pool.
  size_t pooled = s.PooledCount();
  s.Update();
  EXPECT_EQ(trace, "sx");
  s.Update();  // sees the disposal, collects it
  EXPECT_EQ(trace, "sxx");
  EXPECT_EQ(s.PooledCount(), pooled + 1);
  s.Update();
  EXPECT_EQ(trace, "sxxx");
}

TEST_F(CallbackSchedulerTest, AddedDuringRunStartsNextFrame) {
  bool once = false;
  Add([&] {
    trace += "p";
    if (!once) {
      once = true;
      Add([&] { trace += "n"; });
    }
  });
  s.Update();
  EXPECT_EQ(trace, "p");
  s.Update();
  EXPECT_EQ(trace, "ppn");
}

TEST_F(CallbackSchedulerTest, DisposedLaterInSnapshotIsSkippedInSameRun) {
  ActionHandle* later = nullptr;
  Add([&] {
    trace += "a";
    later->Dispose();
  });
  later = &Add([&] { trace += "b"; });
  s.Update();
  s.Update();
  EXPECT_EQ(trace, "aa");
}

TEST_F(CallbackSchedulerTest, DisposedBeforeFirstRunNeverRuns) {
  ActionHandle& h = Add([&] { trace += "z"; });
  h.Dispose();
  s.Update();
  s.Update();
  EXPECT_EQ(trace, "");
  EXPECT_TRUE(h.removed());
}

TEST_F(CallbackSchedulerTest, ReusesRecycledHandleAndCreatesNothingOnceWarm) {
  ActionHandle& first = Add([&] { trace += "1"; });
  first.Dispose();
  s.Update();
  size_t created = s.CreatedCount();
  ActionHandle& second = Add([&] { trace += "2"; });
  // Earlier tests may have left other handles in the pool, so this expects the most recently
  // collected one to be handed out first.
  EXPECT_EQ(&first, &second);
  EXPECT_FALSE(second.removed());
  s.Update();
  EXPECT_EQ(trace, "2");
  EXPECT_EQ(s.CreatedCount(), created);
  // With `second` live the pool may be empty: one more handle at most, then none.
  Add([] {}).Dispose();
  s.Update();
  EXPECT_LE(s.CreatedCount(), created + 1);
  size_t warm = s.CreatedCount();
  for (int i = 0; i < 100; ++i) {
    Add([] {}).Dispose();
    s.Update();
  }
  EXPECT_EQ(s.CreatedCount(), warm);
}

TEST_F(CallbackSchedulerTest, NullActionIsLiveButRunsNothing) {
  size_t live = s.LiveCount();
  ActionHandle& h = Add(nullptr);
  EXPECT_FALSE(h.removed());
  s.Update();
  EXPECT_EQ(s.LiveCount(), live + 1);
}

TEST_F(CallbackSchedulerTest, ThrowingCallbackStopsTheRunAndDisposalsAreCollectedNextRun) {
  ActionHandle& gone = Add([&] { trace += "g"; });
  bool fail = false;
  Add([&] {
    if (fail) throw std::runtime_error("boom");
  });
  Add([&] { trace += "c"; });
  s.Update();
  EXPECT_EQ(trace, "gc");
  gone.Dispose();
  fail = true;
  // Read after the disposal but before an Update, so the count still includes the disposed handle.
  size_t live = s.LiveCount();
  EXPECT_THROW(s.Update(), std::runtime_error);
  EXPECT_EQ(trace, "gc");  // later callback skipped in the failing frame
  // The throw ended the run before collection, so the disposed handle still counts although its
  // action did not run.
  EXPECT_EQ(s.LiveCount(), live);
  fail = false;
  s.Update();
  EXPECT_EQ(s.LiveCount(), live - 1);
  EXPECT_EQ(trace, "gcc");
}

TEST_F(CallbackSchedulerTest, InitYieldsOnceThenEnds) {
  auto e = s.Init();
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->MoveNext());
  EXPECT_TRUE(e->Current().IsNull());
  EXPECT_FALSE(e->MoveNext());
}

}  // namespace
}  // namespace kestrel
