/*
 * Puts the pools, the swap queue and the locked dictionary under load from several threads, and
 * checks the results once the threads are joined. A pooled object or array must have one holder at
 * a time, and each producer's messages must reach the consumer in order. The outcome depends on
 * thread timing, so a passing run shows only that no clash was observed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/ConcurrentArrayPool.h"
#include "core/ConcurrentPool.h"
#include "core/LockedDictionary.h"
#include "core/SwapQueue.h"

namespace kestrel {
namespace {

struct Message {
  // Set by whoever takes the message and cleared before it goes back, so finding it already set
  // means two holders.
  std::atomic<bool> inUse{false};
  int producer = -1;
  int sequence = -1;
};

constexpr int kProducers = 4;
constexpr int kPerProducer = 2000;

// Producers take messages from the pool and hand them over through the swap
// queue; the one consumer checks them and puts them back into the pool.
TEST(ConcurrentContainers, ProducersAndOneConsumerThroughPoolAndSwapQueue) {
  SwapQueue<Message*> queue;
  std::atomic<int> sharedObjects{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        std::unique_ptr<Message> m = ConcurrentPool<Message>::Get();
        if (m->inUse.exchange(true)) sharedObjects.fetch_add(1);
        m->producer = p;
        m->sequence = i;
        // The queue carries bare pointers, so ownership leaves the unique_ptr here and is taken up
        // again by the consumer.
        queue.Enqueue(m.release());
      }
    });
  }

  std::vector<int> next(kProducers, 0);
  int received = 0;
  bool inOrder = true;
  // Counts messages instead of stopping at an empty queue, which may just mean that the producers
  // are slower.
  while (received < kProducers * kPerProducer) {
    queue.Swap();
    while (!queue.IsEmpty()) {
      std::unique_ptr<Message> m(queue.Dequeue());
      // next holds the sequence number expected from each producer; a gap, a repeat or a swap
      // clears inOrder.
      if (m->sequence != next[static_cast<size_t>(m->producer)]) inOrder = false;
      next[static_cast<size_t>(m->producer)] = m->sequence + 1;
      // Must come before Release: afterwards another thread may already hold the message and have
      // set the flag.
      m->inUse.store(false);
      ConcurrentPool<Message>::Release(std::move(m));
      ++received;
    }
    std::this_thread::yield();
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(received, kProducers * kPerProducer);
  EXPECT_TRUE(inOrder);  // each producer's items arrive in its own order
  EXPECT_EQ(sharedObjects.load(), 0);
  for (int n : next) EXPECT_EQ(n, kPerProducer);
}

TEST(ConcurrentContainers, PoolNeverHandsOneObjectToTwoThreads) {
  std::atomic<int> shared{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 3000; ++i) {
        auto m = ConcurrentPool<Message>::Get();
        if (m->inUse.exchange(true)) shared.fetch_add(1);
        m->inUse.store(false);
        ConcurrentPool<Message>::Release(std::move(m));
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared.load(), 0);
}

TEST(ConcurrentContainers, ArrayPoolNeverHandsOneArrayToTwoThreads) {
  std::atomic<int> shared{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 3000; ++i) {
        std::vector<int> a = ConcurrentArrayPool::Rent<int>(8 + (i % 4));
        // a marker in the array: another holder would overwrite it
        a[0] = t;
        // Gives other threads time to write to the array if they hold it too.
        std::this_thread::yield();
        if (a[0] != t) shared.fetch_add(1);
        ConcurrentArrayPool::Return(std::move(a));
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared.load(), 0);
}

TEST(ConcurrentContainers, LockedDictionaryKeepsDistinctKeysOfTwoThreads) {
  LockedDictionary<int, int> d;
  // The key ranges 0 to 1999 and 100000 to 101999 do not overlap, so the 2000 entries of both
  // threads must survive.
  auto fill = [&](int base) {
    for (int i = 0; i < 2000; ++i) {
      d.Add(base + i, i);
      d.ContainsKey(base + i);
      int v;
      d.TryGetValue(base + i, v);
    }
  };
  std::thread a(fill, 0), b(fill, 100000);
  a.join();
  b.join();
  EXPECT_EQ(d.Count(), 4000);
  EXPECT_TRUE(d.ContainsKey(1999));
  EXPECT_TRUE(d.ContainsKey(101999));
}

}  // namespace
}  // namespace kestrel
