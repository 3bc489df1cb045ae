// The console's observer sees every entry from every thread, with the
// console switched off, while listeners come and go.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/Refusals.h"
#include "engine/Debug.h"

namespace kestrel {
namespace {

TEST(ConsoleObserver, SeesEveryEntryOfEveryThreadWithTheConsoleOff) {
  std::mutex mutex;
  std::vector<std::string> seen;
  engine::Debug::SetObserver([&](const engine::LogEntry& e) {
    // Several threads log at once, so the mutex guards the vector.
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back(e.condition);
  });
  engine::Debug::SetLogEnabled(false);
  std::atomic<int> heard{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop changes it while the threads run.
    threads.emplace_back([t, &heard] {
      for (int i = 0; i < 200; ++i) {
        int token = engine::Debug::AddListener([&](const engine::LogEntry&) { ++heard; });
        Log::Error("thread " + std::to_string(t));
        Refusals::Record(Refusals::Kind::Script, "s" + std::to_string(t), "bad");
        engine::Debug::RemoveListener(token);
      }
    });
  }
  for (auto& th : threads) th.join();
  // The observer refers to locals of this test, so it must be removed before they go out of scope.
  engine::Debug::SetObserver(nullptr);
  engine::Debug::SetLogEnabled(true);
  // Four threads times 200 errors; the Record calls add nothing to this count.
  EXPECT_EQ(seen.size(), 800u);
  EXPECT_EQ(heard.load(), 0) << "listeners hear nothing while the console is off";
  // The 800 records use four names, s0 to s3, and repeats of a name do not add entries.
  EXPECT_EQ(Refusals::All().size(), 4u) << "one entry per name";
  // The refusals are not tied to this test's scope and would otherwise still be there for later
  // tests.
  Refusals::Clear();
}

}  // namespace
}  // namespace kestrel
