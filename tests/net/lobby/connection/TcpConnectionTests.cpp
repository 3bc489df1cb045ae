/*
 * Connects one LobbyTcpConnection twice to a loopback peer and checks the order of the states it
 * reports. The state callback writes into StateLog, and the test thread blocks there until enough
 * states have arrived.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "net/lobby/LobbyTcpConnection.h"
#include "peers/LobbyPeer.h"

namespace kestrel::net {
namespace {

// The states a socket reports, from its I/O thread.
class StateLog {
 public:
  void Add(int state) {
    std::lock_guard<std::mutex> guard(mutex_);
    states_.push_back(state);
    changed_.notify_all();
  }
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate runs under the lock, so states added before the wait count too; false means 10
    // seconds passed without reaching the count.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return states_.size() >= count; });
  }
  std::vector<int> Take() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Emptying the log here makes the later WaitFor(3) count only the second connect's states.
    return std::exchange(states_, {});
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> states_;
};

TEST(LobbyTcpConnectionTest, ConnectOnAConnectedObjectReportsClosedThenConnectingThenTheOutcome) {
  peers::LobbyPeer peer;
  const int port = peer.Start();
  StateLog log;
  LobbyTcpConnection connection;
  connection.SetStateCallback([&log](int state) { log.Add(state); });

  connection.Connect("127.0.0.1", port);
  ASSERT_TRUE(log.WaitFor(2));
  ASSERT_EQ(log.Take(), (std::vector<int>{1, 2}));
  ASSERT_TRUE(connection.IsConnected());

  connection.Connect("127.0.0.1", port);
  ASSERT_TRUE(log.WaitFor(3));
  std::vector<int> again = log.Take();
  ASSERT_GE(again.size(), 3u);
  EXPECT_EQ(again[0], 0);  // the old client closed first
  EXPECT_EQ(again[1], 1);
  EXPECT_TRUE(again[2] == 2 || again[2] == 0) << again[2];

  // Dropping the callback before Close keeps the closing state out of the log.
  connection.SetStateCallback(nullptr);
  connection.Close();
  peer.Stop();
}

}  // namespace
}  // namespace kestrel::net
