/*
 * Checks that a size value calls its listeners only when the value really changes, and that
 * listeners can be added and removed by token on other threads while values are being set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "render/ObservableValue.h"

namespace kestrel::render {
namespace {

TEST(ObservableSizeTest, AnEqualValueRaisesNothing) {
  ObservableSize size;
  EXPECT_EQ(size.Get(), (IntPair{0, 0}));
  std::vector<IntPair> seen;
  const int token = size.AddChanged([&](const IntPair& v) { seen.push_back(v); });
  size.Set({1920, 1080});
  size.Set({1920, 1080});
  size.Set({1920, 720});
  EXPECT_EQ(seen, (std::vector<IntPair>{{1920, 1080}, {1920, 720}}));
  EXPECT_TRUE(size.RemoveChanged(token));
  EXPECT_FALSE(size.RemoveChanged(token));
  size.Set({1, 1});
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(size.AddChanged(nullptr), 0);
  EXPECT_EQ(ObservableSize(IntPair{3, 4}).Get(), (IntPair{3, 4}));
}

TEST(ObservableSizeTest, ListenersComeAndGoFromOtherThreadsWhileValuesChange) {
  ObservableSize size;
  std::atomic<int> calls{0};
  const int kept = size.AddChanged([&](const IntPair&) { calls.fetch_add(1); });
  std::atomic<bool> stop{false};
  std::vector<std::thread> churn;
  for (int t = 0; t < 3; ++t) {
    churn.emplace_back([&] {
      while (!stop.load()) {
        const int token = size.AddChanged([&](const IntPair&) { calls.fetch_add(1); });
        EXPECT_TRUE(size.RemoveChanged(token));
      }
    });
  }
  // Counting from 1 makes each size differ from the one before, the first from the default {0, 0},
  // so all 2000 calls raise a change.
  for (int i = 1; i <= 2000; ++i) size.Set({i, i});
  stop.store(true);
  for (std::thread& t : churn) t.join();
  // A lower bound, since the churning listeners add to the same counter whenever a change finds
  // them registered.
  EXPECT_GE(calls.load(), 2000) << "the kept listener heard every change";
  EXPECT_EQ(size.ListenerCount(), 1);
  EXPECT_TRUE(size.RemoveChanged(kept));
}

}  // namespace
}  // namespace kestrel::render
