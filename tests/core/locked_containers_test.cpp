/*
 * Checks the dictionary and the swap queue from a single thread, so results are covered here and
 * locking is not. In the queue, an enqueued item becomes readable at the next Swap, and Dequeue
 * takes the oldest readable item.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LockedDictionary.h"
#include "core/SwapQueue.h"

namespace kestrel {
namespace {

TEST(LockedDictionary, DictionaryOperations) {
  LockedDictionary<int, std::string> d;
  EXPECT_FALSE(d.IsReadOnly());
  EXPECT_EQ(d.Count(), 0);
  d.Add(1, "one");
  EXPECT_THROW(d.Add(1, "uno"), DuplicateKeyError);
  EXPECT_EQ(d.Get(1), "one");
  EXPECT_THROW(d.Get(2), KeyNotFoundError);
  d.Set(2, "two");
  d.Set(2, "deux");
  EXPECT_TRUE(d.Contains({2, "deux"}));
  EXPECT_FALSE(d.Contains({2, "two"}));
  // Removal by pair needs the value to match as well, so key 2 stays for the lookups below.
  EXPECT_FALSE(d.Remove({2, "two"}));
  std::string v;
  EXPECT_TRUE(d.TryGetValue(2, v));
  EXPECT_EQ(v, "deux");
  EXPECT_FALSE(d.TryGetValue(3, v));
  // A miss overwrites the output with an empty string instead of leaving "deux" in it.
  EXPECT_EQ(v, "");
  EXPECT_EQ(d.Keys().size(), 2u);
  EXPECT_EQ(d.Values().size(), 2u);
  std::vector<std::pair<int, std::string>> out(1);
  // Two entries written from index 1 need three slots, so the vector of one grows.
  d.CopyTo(out, 1);
  EXPECT_EQ(out.size(), 3u);
  EXPECT_TRUE(d.Remove({2, "deux"}));
  EXPECT_FALSE(d.Remove(2));
  EXPECT_TRUE(d.ContainsKey(1));
  d.Clear();
  EXPECT_EQ(d.Count(), 0);
}

TEST(SwapQueue, ConsumerSeesItemsEnqueuedBeforeTheSwapInOrder) {
  SwapQueue<int> q;
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_THROW(q.Dequeue(), InvalidOperationError);
  for (int i = 1; i <= 20; ++i) q.Enqueue(i);  // past the initial capacity of 16
  q.Swap();
  q.Enqueue(21);  // after the swap: waits for the next one
  std::vector<int> seen;
  while (!q.IsEmpty()) seen.push_back(q.Dequeue());
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(seen.front(), 1);
  EXPECT_EQ(seen.back(), 20);
  q.Swap();
  EXPECT_EQ(q.Dequeue(), 21);
}

TEST(SwapQueue, LeftoverFrontItemsStayAheadOfNewerOnes) {
  SwapQueue<int> q(2);
  q.Enqueue(1);
  q.Enqueue(2);
  q.Swap();
  EXPECT_EQ(q.Dequeue(), 1);
  q.Enqueue(3);
  // Exchanging the two buffers blindly would hand out 3 before 2.
  q.Swap();  // 2 was not drained
  EXPECT_EQ(q.Dequeue(), 2);
  EXPECT_EQ(q.Dequeue(), 3);
}

TEST(SwapQueue, ClearEmptiesBothBuffers) {
  SwapQueue<std::string> q;
  q.Enqueue("a");
  q.Swap();
  q.Enqueue("b");
  q.Clear();
  EXPECT_TRUE(q.IsEmpty());
  // IsEmpty sees the readable side alone, so this swap is what shows that "b" is gone too.
  q.Swap();
  EXPECT_TRUE(q.IsEmpty());
}

}  // namespace
}  // namespace kestrel
