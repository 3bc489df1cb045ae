#pragma once
// A player on a manual clock running the download system's driver, beside a
// running update peer and a temp staging folder.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/update/ChunkedDownloader.h"
#include "app/update/DownloadSystem.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "peers/UpdatePeer.h"
#include "support/TempDir.h"

namespace kestrel::testing {

inline std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer.Start());
    StartRun();
    app::ChunkedDownloader::GetInstance().SetStagingRoot((dir / "staging").string());
  }
  void TearDown() override { EndRun(); }

  /// A fresh player with the driver on it (a new run of the program).
  void StartRun() {
    clock = std::make_shared<engine::ManualClock>();
    player = std::make_unique<engine::Player>(clock);
    engine::GameObject::Create("download system")->AddComponent<app::DownloadSystemDriver>();
  }
  /// Ends the run as a quit would: the driver releases the group, coroutines die.
  void EndRun() { player.reset(); }

  void Frame(double seconds = 0.1) {
    clock->AdvanceSeconds(seconds);
    player->Tick();
  }

  bool RunUntil(const std::function<bool()>& done, double guardSeconds = 60) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
  }

  peers::UpdatePeer peer;
  TempDir dir;
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
};

}  // namespace kestrel::testing
