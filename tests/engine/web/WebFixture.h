#pragma once
// A player on a manual clock beside a running update peer, and a frame loop
// that runs until a condition holds (a real-time guard stops a hung test).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/Clock.h"
#include "engine/Player.h"
#include "peers/UpdatePeer.h"

namespace kestrel::testing {

class WebTest : public ::testing::Test {
 protected:
  WebTest() : clock(std::make_shared<engine::ManualClock>()), player(std::make_unique<engine::Player>(clock)) {}
  void SetUp() override { ASSERT_TRUE(peer.Start()); }

  void Frame(double seconds = 0.1) {
    clock->AdvanceSeconds(seconds);
    player->Tick();
  }

  /// Frames until `done` holds; false when the guard ran out first.
  bool RunUntil(const std::function<bool()>& done, double guardSeconds = 30) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  peers::UpdatePeer peer;
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
};

}  // namespace kestrel::testing
