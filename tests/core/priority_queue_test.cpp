#include "core/PriorityQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace kestrel {
namespace {

TEST(PriorityQueue, GrowsAs7_15_31) {
  PriorityQueue<int> q;
  EXPECT_EQ(q.GetCapacity(), 7);
  for (int i = 0; i < 7; ++i) q.Push(i);
  EXPECT_EQ(q.GetCapacity(), 7);
  q.Push(7);
  EXPECT_EQ(q.GetCapacity(), 15);
  for (int i = 8; i < 16; ++i) q.Push(i);
  EXPECT_EQ(q.GetCapacity(), 31);
  q.Validate();
}

TEST(PriorityQueue, TrimExcess) {
  struct Case {
    int pushes, popsToCount, capacity;
  };
  // pushes grow the capacity; popping down leaves the count to trim
  for (Case c : {Case{16, 9, 15}, Case{8, 3, 7}, Case{8, 0, 7}, Case{9, 9, 15}}) {
    PriorityQueue<int> q;
    for (int i = 0; i < c.pushes; ++i) q.Push(i);
    while (q.GetCount() > c.popsToCount) q.Pop();
    q.TrimExcess();
    EXPECT_EQ(q.GetCapacity(), c.capacity) << c.pushes << " -> " << c.popsToCount;
    q.Validate();
  }
}

TEST(PriorityQueue, PopsInNonIncreasingOrder) {
  PriorityQueue<int> q;
  q.Push(3);
  q.Push(9);
  q.Push(5);
  EXPECT_EQ(q.Peek(), 9);
  EXPECT_EQ(q.Pop(), 9);
  EXPECT_EQ(q.Pop(), 5);
  EXPECT_EQ(q.Pop(), 3);
  EXPECT_THROW(q.Pop(), InvalidOperationError);
  EXPECT_THROW(q.Peek(), InvalidOperationError);
  q.Validate();
}

TEST(PriorityQueue, RandomPushPopRemoveKeepsHeapOrder) {
  std::mt19937 rng(7);
  PriorityQueue<int> q;
  std::vector<int> all;
  for (int i = 0; i < 200; ++i) {
    int v = static_cast<int>(rng() % 50);
    q.Push(v);
    all.push_back(v);
  }
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(q.Remove(all[static_cast<size_t>(i) * 3]));
  EXPECT_FALSE(q.Remove(1000));
  EXPECT_FALSE(q.Contains(-1));
  q.Validate();
  int last = 1 << 30;
  while (q.GetCount() > 0) {
    int v = q.Pop();
    EXPECT_LE(v, last);
    last = v;
  }
  q.Validate();
}

TEST(PriorityQueue, ClearResetsSlotsSoNothingStaysAlive) {
  auto held = std::make_shared<int>(1);
  PriorityQueue<std::shared_ptr<int>, ComparisonComparer<std::shared_ptr<int>>> q(
      [](const std::shared_ptr<int>& a, const std::shared_ptr<int>& b) { return (a ? *a : 0) - (b ? *b : 0); });
  q.Push(held);
  q.Push(std::make_shared<int>(2));
  EXPECT_EQ(*q.Pop(), 2);
  q.Clear();
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(q.GetCapacity(), 7);
  EXPECT_THROW((ComparisonComparer<int>(nullptr)), ArgumentNullError);
}

TEST(PriorityQueue, CustomComparisonMakesAMinHeap) {
  PriorityQueue<int, ComparisonComparer<int>> q([](const int& a, const int& b) { return b - a; });
  for (int v : {5, 1, 4}) q.Push(v);
  EXPECT_EQ(q.Pop(), 1);
  EXPECT_TRUE(q.Contains(5));
  std::vector<int> out(4, -1);
  q.CopyTo(out, 1);
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(out[1], 4);  // slot order: root first
  EXPECT_THROW(q.CopyTo(out, 3), IndexOutOfRangeError);
}

TEST(PriorityQueue, EnumeratorWalksSlotsAndFailsAfterChange) {
  PriorityQueue<int> q;
  for (int v : {1, 2, 3}) q.Push(v);
  auto e = q.GetEnumerator();
  EXPECT_THROW(e.Current(), InvalidOperationError);
  int seen = 0;
  while (e.MoveNext()) seen += e.Current();
  EXPECT_EQ(seen, 6);
  EXPECT_FALSE(e.MoveNext());
  EXPECT_THROW(e.Current(), InvalidOperationError);

  auto trimmed = q.GetEnumerator();
  q.TrimExcess();  // not a change of contents
  EXPECT_TRUE(trimmed.MoveNext());

  auto stale = q.GetEnumerator();
  q.Push(4);
  EXPECT_THROW(stale.MoveNext(), InvalidOperationError);
  EXPECT_THROW(stale.Reset(), InvalidOperationError);

  auto disposed = q.GetEnumerator();
  disposed.Dispose();
  EXPECT_THROW(disposed.MoveNext(), ObjectDisposedError);
}

TEST(PriorityQueue, SyncRootIsOneObject) {
  PriorityQueue<int> q;
  EXPECT_EQ(&q.GetSyncRoot(), &q.GetSyncRoot());
  EXPECT_FALSE(q.IsSynchronized());
  EXPECT_FALSE(q.IsReadOnly());
}

}  // namespace
}  // namespace kestrel
