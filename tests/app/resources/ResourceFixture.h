#pragma once
// A temp package and persistent folder with bundles, manifest and index, a
// player on a manual clock, and the resource modules driven frame by frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/resources/BundleCache.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/ResourceSettings.h"
#include "app/resources/SceneLoader.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleIndex.h"
#include "engine/AssetBundleManifest.h"
#include "engine/AssetBundleWriter.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::testing {

struct TestAsset {
  std::string name;
  std::string type;
  std::string bytes;
};

class ResourceFixture : public ::testing::Test {
 protected:
  ResourceFixture() : clock_(std::make_shared<engine::ManualClock>()), player_(clock_) {
    engine::ApplicationSettings s;
    s.persistentDataPath = dir_ / "persistent";
    s.streamingAssetsPath = dir_ / "streaming";
    engine::Application::Configure(s);
    // The modules live for the process: default roots, nothing held from another test.
    app::BundleCache::GetInstance().Configure({});
    engine::AssetBundle::SetAsyncFrames(1);
    app::ResourceSettings::GetInstance().ReleaseDelay = 0.0f;
  }
  ~ResourceFixture() override {
    app::ResourceManager::GetInstance().ReleaseAll();
    app::BundleCache::GetInstance().Clear();  // unloads the bundles it loaded
    app::BundleCache::GetInstance().Configure({});
    engine::AssetBundle::SetAsyncFrames(1);
    app::ResourceSettings::GetInstance().ReleaseDelay = 0.0f;
  }

  std::string PackageRoot() const { return (dir_ / "streaming" / "bundles" / "main").string(); }
  std::string PersistentRoot() const { return (dir_ / "persistent" / "bundles" / "main").string(); }

  void WriteBundle(const std::string& root, const std::string& name, const std::vector<TestAsset>& assets) {
    engine::AssetBundleWriter w(name);
    for (const auto& a : assets) ASSERT_TRUE(w.Add(a.name, a.type, a.bytes));
    auto bytes = w.Build();
    std::filesystem::create_directories(std::filesystem::path(root + "/" + name).parent_path());
    dir_.Write(std::filesystem::relative(root + "/" + name, dir_.path()).string(),
               std::string(bytes.begin(), bytes.end()));
  }
  /// The manifest bundle in the package root.
  void WriteManifest(const engine::AssetBundleManifest::Bundles& bundles) {
    WriteBundle(PackageRoot(), app::BundleCache::kManifestBundleName,
                {{app::BundleCache::kManifestAssetName, "AssetBundleManifest", engine::AssetBundleManifest::Write(bundles)}});
  }
  void WriteIndex(const std::vector<engine::AssetBundleIndexEntry>& entries) {
    dir_.Write(std::filesystem::relative(PackageRoot() + "/" + app::BundleCache::kIndexFileName, dir_.path()).string(),
               engine::AssetBundleIndex::Write(entries));
  }

  /// Runs the Init coroutines of the bundle cache and the resource manager (and scene loader) to their end.
  void StartModules(bool withSceneLoader = false) {
    RunInit(app::BundleCache::GetInstance().Init());
    RunInit(app::ResourceManager::GetInstance().Init());
    if (withSceneLoader) RunInit(app::SceneLoader::GetInstance().Init());
  }

  /// One frame: the engine, then the module passes in priority order.
  void Frame(double seconds = 0.1) {
    clock_->AdvanceSeconds(seconds);
    player_.Tick();
    app::BundleCache::GetInstance().Update();
    app::ResourceManager::GetInstance().Update();
    app::SceneLoader::GetInstance().Update();
  }

  app::BundleCache& cache() { return app::BundleCache::GetInstance(); }
  app::ResourceManager& rm() { return app::ResourceManager::GetInstance(); }

  TempDir dir_;
  std::shared_ptr<engine::ManualClock> clock_;
  engine::Player player_;
  LogCapture log_;

 private:
  void RunInit(engine::EnumeratorPtr init) {
    if (!init) return;
    while (init->MoveNext()) {
      clock_->AdvanceSeconds(0.1);
      player_.Tick();
    }
  }
};

}  // namespace kestrel::testing
