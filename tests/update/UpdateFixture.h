#pragma once
// A player on a manual clock running the download system's driver, beside a
// running update peer and a temp staging folder.
#include <gtest/gtest.h>

#include <string>

#include "update/ChunkedDownloader.h"
#include "update/DownloadSystem.h"
#include "engine/GameObject.h"
#include "peers/UpdatePeer.h"
#include "support/FrameDriver.h"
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

class UpdateTest : public ::testing::Test, public FrameDriver {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer.Start());
    StartRun();
    app::ChunkedDownloader::GetInstance().SetStagingRoot((dir / "staging").string());
  }
  void TearDown() override { EndRun(); }

  /// A fresh player with the driver on it (a new run of the program).
  void StartRun() {
    NewPlayer();
    engine::GameObject::Create("download system")->AddComponent<app::DownloadSystemDriver>();
  }
  /// Ends the run as a quit would: the driver releases the group, coroutines die.
  void EndRun() { player.reset(); }

  peers::UpdatePeer peer;
  TempDir dir;
};

}  // namespace kestrel::testing
