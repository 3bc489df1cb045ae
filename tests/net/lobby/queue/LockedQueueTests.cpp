/*
 * Checks a queue shared between threads: what an empty queue returns, and that two producers lose,
 * repeat or reorder nothing while the test thread consumes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "net/lobby/LockedQueue.h"

namespace kestrel::net {
namespace {

TEST(LockedQueueTest, EmptyQueueGivesNone) {
  LockedQueue<std::unique_ptr<int>> q;
  EXPECT_EQ(q.Dequeue(), nullptr);
  auto item = std::make_unique<int>(3);
  // A failed TryDequeue also overwrites its argument: the 3 is gone and item is null.
  EXPECT_FALSE(q.TryDequeue(item));
  EXPECT_EQ(item, nullptr);
  q.Enqueue(nullptr);  // a null item is an item
  EXPECT_EQ(q.Count(), 1);
  q.Clear();
  EXPECT_EQ(q.Count(), 0);
}

TEST(LockedQueueTest, EachProducersItemsComeOutInOrderAndNoneTwice) {
  LockedQueue<int*> q;
  constexpr int kPerThread = 5000;
  std::vector<int> a(kPerThread), b(kPerThread);
  std::thread ta([&] {
    for (auto& x : a) q.Enqueue(&x);
  });
  std::thread tb([&] {
    for (auto& x : b) q.Enqueue(&x);
  });
  std::vector<int*> seen;
  while (seen.size() < 2 * kPerThread) {
    int* p = nullptr;
    if (q.TryDequeue(p)) seen.push_back(p);
  }
  ta.join();
  tb.join();
  int* lastA = nullptr;
  int* lastB = nullptr;
  for (int* p : seen) {
    // The address tells which producer an item came from. Each must sit one element after that
    // producer's previous one, so a repeat, a gap or a swap fails.
    int*& last = (p >= a.data() && p < a.data() + kPerThread) ? lastA : lastB;
    EXPECT_TRUE(last == nullptr || p == last + 1);
    last = p;
  }
  EXPECT_EQ(lastA, &a.back());
  EXPECT_EQ(lastB, &b.back());
  EXPECT_EQ(q.Count(), 0);
}

}  // namespace
}  // namespace kestrel::net
