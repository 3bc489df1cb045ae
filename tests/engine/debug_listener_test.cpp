#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/Debug.h"

namespace kestrel::engine {
namespace {

// A listener's owner may be gone as soon as RemoveListener returns, even while
// another thread keeps logging (a socket thread logging into a test's capture).
TEST(DebugListenerTest, ARemovedListenerIsNeverCalledAfterRemovalReturns) {
  const bool wasEnabled = Debug::LogEnabled();
  Debug::SetLogEnabled(true);
  std::atomic<bool> stop{false};
  std::thread logger([&] {
    while (!stop.load()) Debug::Log("tick");
  });
  for (int i = 0; i < 200; ++i) {
    auto owner = std::make_unique<std::atomic<int>>(0);
    const int token = Debug::AddListener([p = owner.get()](const LogEntry&) { p->fetch_add(1); });
    while (owner->load() == 0) std::this_thread::yield();
    Debug::RemoveListener(token);
    owner.reset();  // a later call would touch freed memory
  }
  stop = true;
  logger.join();
  Debug::SetLogEnabled(wasEnabled);
}

TEST(DebugListenerTest, AListenerMayRemoveItselfWhileCalled) {
  const bool wasEnabled = Debug::LogEnabled();
  Debug::SetLogEnabled(true);
  int calls = 0;
  int token = 0;
  token = Debug::AddListener([&](const LogEntry&) {
    ++calls;
    Debug::RemoveListener(token);
  });
  Debug::Log("once");
  Debug::Log("twice");
  EXPECT_EQ(calls, 1);
  Debug::SetLogEnabled(wasEnabled);
}

}  // namespace
}  // namespace kestrel::engine
