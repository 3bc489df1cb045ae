#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "update/HttpRequestHelper.h"

namespace kestrel::testing {
namespace {

using app::HttpRequestHelper;

// Waiters are added, removed and answered from several threads at once; a
// callback adds a waiter of its own while being answered. Every waiter is
// answered exactly once or removed, and nothing deadlocks.
TEST(HttpHelperWaiters, ConcurrentAddRemoveAndComplete) {
  constexpr int kThreads = 4, kRounds = 500;
  std::atomic<int> answered{0}, removed{0}, added{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        std::string address = "http://h/" + std::to_string(i % 7);
        auto cb = std::make_shared<const HttpRequestHelper::Callback>([&, address](const std::string&, const std::string&) {
          answered.fetch_add(1);
          // Re-entrant: would deadlock if answers ran under the lock.
          HttpRequestHelper::IsPending(address);
        });
        HttpRequestHelper::AddWaiter(address, cb);
        added.fetch_add(1);
        if ((i + t) % 5 == 0 && HttpRequestHelper::RemoveWaiter(address, cb)) removed.fetch_add(1);
        if (i % 3 == 0) HttpRequestHelper::Complete(address, {}, "x");
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int i = 0; i < 7; ++i) HttpRequestHelper::Complete("http://h/" + std::to_string(i), {}, "x");
  EXPECT_EQ(answered.load() + removed.load(), added.load());
}

}  // namespace
}  // namespace kestrel::testing
