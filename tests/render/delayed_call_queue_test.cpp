/*
 * Checks a queue that runs callbacks by due time, in both its single-threaded and threaded use.
 * The tests add entries with a due time, call RunDue with a made-up current time, and read back
 * the order of the calls, the returned wait until the next entry, and the entries left. Entries
 * handed over as unique pointers are then looked for in the shared TypePool, a singleton, so the
 * tests that count its contents clear it before and after.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "core/ListPool.h"
#include "render/DelayedCallQueue.h"

namespace kestrel::render {
namespace {

// The callback keeps the raw log pointer but its own copy of the name, so the log has to outlive
// any run of the queue.
std::unique_ptr<DelayedCallEntry> Entry(std::vector<std::string>* log, std::string name, float due) {
  auto e = std::make_unique<DelayedCallEntry>();
  e->Init([log, name] { log->push_back(name); }, due);
  return e;
}

TEST(DelayedCallQueueTest, RunsEntriesStrictlyBeforeNowInOrderAndReportsTheNext) {
  std::vector<std::string> log;
  DelayedCallQueue queue;
  EXPECT_EQ(queue.RunDue(0), DelayedCallQueue::kNone);
  queue.Add(Entry(&log, "5a", 5));
  queue.Add(Entry(&log, "3", 3));
  queue.Add(Entry(&log, "5b", 5));
  queue.Add(Entry(&log, "1", 1));
  EXPECT_FLOAT_EQ(queue.RunDue(2), 1);  // ran 1; the next is due in 1
  EXPECT_EQ(log, (std::vector<std::string>{"1"}));
  // Held as a shared pointer so the test can still read the flag once the queue has let the entry
  // go.
  auto cancelled = std::make_shared<DelayedCallEntry>([&] { log.push_back("x"); }, 4);
  cancelled->Cancelled = true;
  queue.Add(cancelled);
  // A callback that adds an earlier entry does not change the answer.
  queue.Add(std::make_shared<DelayedCallEntry>([&] { queue.Add(Entry(&log, "added", 5.5f)); }, 3.5f));
  // Due here are 3, 3.5, 4 (cancelled) and both 5s. The 3.5 callback queues an entry for 5.5, yet
  // the result is kNone, not 0.4: the answer ignores entries added during the run, though Count
  // still sees it.
  EXPECT_FLOAT_EQ(queue.RunDue(5.1f), DelayedCallQueue::kNone);
  EXPECT_EQ(log, (std::vector<std::string>{"1", "3", "5a", "5b"}));
  EXPECT_FALSE(cancelled->Cancelled);  // reset after it left
  EXPECT_EQ(queue.Count(), 1);
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0);
  // A due time that is not a number neither blocks the queue nor breaks its order.
  queue.Add(Entry(&log, "nan", std::numeric_limits<float>::quiet_NaN()));
  queue.Add(Entry(&log, "6", 6));
  // The not-a-number entry has already run, so the wait is measured to the entry at 6: 6 - 5.5 =
  // 0.5.
  EXPECT_FLOAT_EQ(queue.RunDue(5.5f), 0.5f);
  EXPECT_EQ(log.back(), "nan");
  queue.Clear();
}

TEST(DelayedCallQueueTest, PooledEntriesGoBackToThePoolAfterRunning) {
  TypePool<DelayedCallEntry>::GetInstance().Clear();
  std::vector<std::string> log;
  DelayedCallQueue queue;
  queue.Add(Entry(&log, "a", 1));
  queue.RunDue(2);
  EXPECT_EQ(TypePool<DelayedCallEntry>::GetInstance().Count(), 1u);
  TypePool<DelayedCallEntry>::GetInstance().Clear();
}

TEST(DelayedCallQueueTest, AThrowingCallbackIsLoggedAndTheOtherDueEntriesStillRunAndGoBack) {
  TypePool<DelayedCallEntry>::GetInstance().Clear();
  std::vector<std::string> log;
  DelayedCallQueue queue;
  auto thrower = std::make_unique<DelayedCallEntry>();
  thrower->Init([] { throw std::runtime_error("boom"); }, 1);
  queue.Add(std::move(thrower));
  queue.Add(Entry(&log, "after", 1));
  EXPECT_EQ(queue.RunDue(2), DelayedCallQueue::kNone);
  EXPECT_EQ(log, (std::vector<std::string>{"after"}));
  EXPECT_EQ(queue.Count(), 0);
  EXPECT_EQ(TypePool<DelayedCallEntry>::GetInstance().Count(), 2u);
  TypePool<DelayedCallEntry>::GetInstance().Clear();
}

TEST(DelayedCallQueueTest, EntriesAddedFromAnotherThreadDuringRunsAllRunOnce) {  // threaded
  DelayedCallQueue queue;
  std::atomic<int> ran{0};
  constexpr int kEntries = 5000;
  std::thread adder([&] {
    for (int i = 0; i < kEntries; ++i) {
      // Due times cycle through 0 to 6, so insertions arrive out of order, yet all lie before the
      // 10 passed to RunDue.
      queue.Add(std::make_shared<DelayedCallEntry>([&] { ++ran; }, float(i % 7)));
    }
  });
  while (ran.load() < kEntries) queue.RunDue(10);
  // The last callback can run before its Add call has returned, so the thread is joined before the
  // queue is inspected or destroyed.
  adder.join();
  EXPECT_EQ(ran.load(), kEntries);
  EXPECT_EQ(queue.Count(), 0);
}

}  // namespace
}  // namespace kestrel::render
