#pragma once
// A fresh client layout in a temp folder, a player on a manual clock with the
// download system, and an update peer publishing releases in the client's layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/boot/UpdatePaths.h"
#include "app/boot/UpdateRecords.h"
#include "app/boot/UpdateState.h"
#include "update/ChunkedDownloader.h"
#include "update/DownloadSystem.h"
#include "update/UpdateEventHub.h"
#include "update/WebRequestQueue.h"
#include "update-flows/StartupUpdate.h"
#include "core/YamlUtil.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "peers/UpdateRelease.h"
#include "support/FrameDriver.h"
#include "support/TempDir.h"

namespace kestrel::testing {

class FlowTest : public ::testing::Test, public FrameDriver {
 protected:
  void SetUp() override {
    engine::ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";
    s.streamingAssetsPath = dir / "package";
    s.temporaryCachePath = dir / "cache";
    engine::Application::Configure(s);
    engine::Resources::SetRoot(dir / "Resources");
    // The update state and addresses live for the process; each test starts afresh.
    app::UpdatePaths::Reset();
    app::UpdateState::GetInstance().Reset();
    fatalAtStart = app::UpdateEventHub::GetInstance().FatalPromptCount();
    ASSERT_TRUE(peer.Start());
    auto l = app::StartupUpdate::Layout();
    layout.remoteFolderPath = l.remoteFolderPath;
    layout.filesFolder = l.filesFolder;
    app::UpdatePaths::SetRootAddress(peers::ReleaseRootAddress(peer, layout));
    NewPlayer();
    engine::GameObject::Create("download system")->AddComponent<app::DownloadSystemDriver>();
    app::WebRequestQueue::GetInstance().SetRetryDelay(0.0f);
    app::ChunkedDownloader::GetInstance().SetPartSize(4096);
    app::ChunkedDownloader::GetInstance().SetStagingRoot(app::UpdatePaths::StagingRoot());
  }
  void TearDown() override { player.reset(); }

  void Settle(int frames = 20) {
    for (int i = 0; i < frames; ++i) Frame();
  }

  std::string Installed(const std::string& rel) {
    auto p = std::filesystem::path(app::UpdatePaths::ResourceRoot()) / rel;
    return std::filesystem::exists(p) ? TempDir::Read(p) : std::string("<missing>");
  }
  /// Fatal prompts shown since this test started (the hub counts for the process).
  int FatalPrompts() const { return app::UpdateEventHub::GetInstance().FatalPromptCount() - fatalAtStart; }

  TempDir dir;
  int fatalAtStart = 0;
  peers::UpdatePeer peer;
  peers::ReleaseLayout layout;
};

/// Writes a package folder below `dir`: files, their list and a version naming the list's hash.
inline void WritePackage(TempDir& dir, const std::vector<app::ResourceEntry>& entries,
                         const std::vector<std::string>& bodies, int minor = 2) {
  app::ResourceList list;
  for (size_t i = 0; i < entries.size(); ++i) {
    app::ResourceEntry e = entries[i];
    e.Hash = app::UpdateUtil::Md5OfBytes(bodies[i]);
    e.Size = static_cast<int64_t>(bodies[i].size());
    list.Entries.push_back(e);
    dir.Write("package/res/" + e.RelativePath(), bodies[i]);
  }
  std::string listText = YamlUtil::Serialize(list);
  dir.Write("package/res/list.yaml", listText);
  app::ServerVersionInfo v{1, minor, 0, app::UpdateUtil::Md5OfBytes(listText), {}, {}, {}};
  dir.Write("package/res/version.yaml", YamlUtil::Serialize(v));
}

inline std::string Bytes(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 + (i >> 8));
  return s;
}

}  // namespace kestrel::testing
