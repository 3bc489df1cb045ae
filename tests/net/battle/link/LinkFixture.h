#pragma once
// A battle socket client against a loopback battle peer, with the client's
// events counted in the order they ran and its main-thread Update pumped
// until a condition holds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "net/battle/runtime/BattleSocketClient.h"
#include "peers/BattlePeer.h"

namespace kestrel::net::test {

using namespace std::chrono_literals;
using peers::BattlePeer;

/// A monotonic clock that moves only when told.
struct ManualClock {
  std::atomic<int64_t> now{1'000'000'000};
  MonotonicClock Fn() {
    return [this] { return now.load(); };
  }
  void Advance(std::chrono::milliseconds by) { now += std::chrono::duration_cast<std::chrono::nanoseconds>(by).count(); }
};

/// A build check message whose first text is `first`.
inline BattleMessage1014 BuildCheck(std::string first) {
  BattleMessage1014 m;
  m.Data.Field1 = std::move(first);
  return m;
}

class LinkTest : public ::testing::Test {
 protected:
  std::shared_ptr<BattleMessageRegistry> registry_ = std::make_shared<BattleMessageRegistry>();
  BattleSocketClient client_{registry_};
  BattlePeer peer_;
  std::vector<std::string> events_;  // "ready", "failed", "closed", "unregistered:<id>", "1014:<Field1>"
  std::vector<std::thread::id> handlerThreads_;
  std::function<void(BattleMessage1014&)> onBuild_;

  void SetUp() override {
    client_.OnReady = [this] { events_.push_back("ready"); };
    client_.OnConnectFailed = [this] { events_.push_back("failed"); };
    client_.OnClosed = [this] { events_.push_back("closed"); };
    client_.OnUnregisteredId = [this](uint32_t id) { events_.push_back("unregistered:" + std::to_string(id)); };
    registry_->Add<BattleMessage1014>(nullptr, [this](BattleSocketClient&, BattleMessage1014& m) {
      events_.push_back("1014:" + m.Data.Field1.value);
      handlerThreads_.push_back(std::this_thread::get_id());
      if (onBuild_) onBuild_(m);
    });
  }
  void TearDown() override { BattleSocketClient::SetWatchdogSources(nullptr, nullptr); }

  template <class P>
  bool Pump(P pred, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      client_.Update();
      if (pred()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  bool Saw(const std::string& event) const {
    return std::find(events_.begin(), events_.end(), event) != events_.end();
  }
  bool PumpUntil(const std::string& event) {
    return Pump([&] { return Saw(event); });
  }
  /// Starts the peer and connects the client to it; true once the client is ready.
  bool Open(BattlePeer::Mode mode, BattlePeer::Opening opening = BattlePeer::Opening::Normal) {
    peer_.SetOpening(opening);
    peer_.Start(mode);
    client_.Connect("127.0.0.1", peer_.Port());
    return PumpUntil("ready");
  }
  static BattleMessage1014 Build(std::string first) { return BuildCheck(std::move(first)); }
};

}  // namespace kestrel::net::test
