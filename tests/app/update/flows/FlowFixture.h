/*
 * Runs the startup update from end to end in one process, with a local peer as the server and a
 * temp folder as the device. SetUp points the application folders into the temp folder, starts the
 * peer, and only then builds the update address from it. Tests publish a release on the peer,
 * start a flow and step it with RunUntil, then compare the files on disk with what was published.
 * Game time moves only through Frame, while the network runs in real time, so waiting needs both
 * clocks.
 */
#pragma once
// A fresh client layout in a temp folder, a player on a manual clock with the
// download system, and an update peer publishing releases in the client's layout.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/boot/UpdatePaths.h"
#include "app/boot/UpdateState.h"
#include "app/update/ChunkedDownloader.h"
#include "app/update/DownloadSystem.h"
#include "app/update/UpdateEventHub.h"
#include "app/update/WebRequestQueue.h"
#include "app/update/flows/StartupUpdate.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "peers/UpdateRelease.h"
#include "support/TempDir.h"

namespace kestrel::testing {

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";
    s.streamingAssetsPath = dir / "package";
    s.temporaryCachePath = dir / "cache";
    engine::Application::Configure(s);
    engine::Resources::SetRoot(dir / "Resources");
    // A fatal failure here ends SetUp and skips the test body. TearDown still runs, and resetting
    // a null player does nothing.
    ASSERT_TRUE(peer.Start());
    auto l = app::StartupUpdate::Layout();
    layout.remoteFolderPath = l.remoteFolderPath;
    layout.filesFolder = l.filesFolder;
    app::UpdatePaths::SetRootAddress(peers::ReleaseRootAddress(peer, layout));
    clock = std::make_shared<engine::ManualClock>();
    player = std::make_unique<engine::Player>(clock);
    engine::GameObject::Create("download system")->AddComponent<app::DownloadSystemDriver>();
    // Without a retry delay a failing request uses up its tries in a few frames.
    app::WebRequestQueue::GetInstance().SetRetryDelay(0.0f);
    // Small parts make even a short file arrive in pieces: 9000 bytes split into 4096, 4096 and
    // 808.
    app::ChunkedDownloader::GetInstance().SetPartSize(4096);
    app::ChunkedDownloader::GetInstance().SetStagingRoot(app::UpdatePaths::StagingRoot());
  }
  void TearDown() override { player.reset(); }

  void Frame(double seconds = 0.1) {
    clock->AdvanceSeconds(seconds);
    player->Tick();
  }
  // Checks before the first frame, so a condition that already holds costs no time. The guard is
  // wall-clock time; the short sleep lets the network side get on between frames that each move
  // the game clock 0.1 seconds.
  bool RunUntil(const std::function<bool()>& done, double guardSeconds = 60) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
  }
  // Twenty frames are 2 seconds of game time, room for a late effect to show before a test claims
  // there was none.
  void Settle(int frames = 20) {
    for (int i = 0; i < frames; ++i) Frame();
  }

  std::string Installed(const std::string& rel) {
    auto p = std::filesystem::path(app::UpdatePaths::ResourceRoot()) / rel;
    // The marker keeps a file that was not installed apart from one installed empty.
    return std::filesystem::exists(p) ? TempDir::Read(p) : std::string("<missing>");
  }
  int FatalPrompts() const { return app::UpdateEventHub::GetInstance().FatalPromptCount(); }

  // Members are destroyed in reverse order, so the folder goes last, after the peer and the
  // player.
  TempDir dir;
  peers::UpdatePeer peer;
  peers::ReleaseLayout layout;
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
};

// Test content that repeats exactly for the same seed. The i * 7 term starts over every 256 bytes,
// and i >> 8 shifts each such block by one: with seed 120, byte 0 is 120 and byte 256 is 121. A
// part written at the wrong offset therefore changes the comparison.
inline std::string Bytes(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 + (i >> 8));
  return s;
}

}  // namespace kestrel::testing
