// Loading 1,000 small assets through the resource manager from 10 bundles,
// cold (bundles read and every entry made) and warm (entries cached), beside
// reading the same bytes from 1,000 plain files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/resources/BundleCache.h"
#include "app/resources/ResourceManager.h"
#include "engine/Application.h"
#include "engine/AssetBundleIndex.h"
#include "engine/AssetBundleManifest.h"
#include "engine/AssetBundleWriter.h"
#include "engine/Debug.h"
#include "engine/Player.h"

namespace fs = std::filesystem;
using namespace kestrel;

namespace {

// Compares three ways of getting the same 1,000 assets, all sharing one fixture that is built on
// first use. The fixture writes the bundles, their manifest and index, and plain copies of the
// bytes into a temporary directory, then drives the bundle cache and the resource manager through
// their start-up. The benchmarks walk the same assets in the same order, grouped by bundle.
// Simulated time and unloading move on through Frame, so a benchmark that needs an empty cache has
// to unload and then run frames itself.
constexpr int kAssets = 1000;
constexpr int kBundles = 10;

struct Fixture {
  fs::path root;
  std::vector<std::string> paths;  // asset paths as callers pass them
  std::vector<fs::path> files;     // the same bytes as plain files
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  // Built from clock, so it has to stay declared after it: members are initialised in declaration
  // order.
  engine::Player player{clock};

  Fixture() {
    engine::Debug::SetLogEnabled(false);
    // The process id in the name keeps two runs at the same time out of each other's directory.
    root = fs::temp_directory_path() / ("kestrel_res_bench_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path bundles = root / "streaming" / "bundles" / "main";
    fs::create_directories(bundles);
    fs::create_directories(root / "plain");
    engine::AssetBundleManifest::Bundles manifest;
    std::vector<engine::AssetBundleIndexEntry> index;
    const std::string payload(200, 'x');
    for (int b = 0; b < kBundles; ++b) {
      std::string name = "b" + std::to_string(b);
      engine::AssetBundleWriter w(name);
      // Bundle b takes every tenth asset starting at b: bundle 3 holds assets 3, 13, 23 up to 993,
      // which makes 100 per bundle.
      for (int i = b; i < kAssets; i += kBundles) {
        std::string asset = "Asset" + std::to_string(i) + ".txt";
        w.Add(asset, "TextAsset", payload + std::to_string(i));
        // The index key is lower case without an extension, "text/asset3", while the path callers
        // pass is "Text/Asset3.txt".
        index.push_back({name, asset, "text/asset" + std::to_string(i), "TextAsset"});
        paths.push_back("Text/Asset" + std::to_string(i) + ".txt");
        files.push_back(root / "plain" / asset);
        // Writes the same bytes as the bundled asset: asset 42 is 200 characters plus "42", so 202
        // bytes. The temporary stream closes at the end of the statement, so the file is complete
        // before it is read.
        std::ofstream(files.back(), std::ios::binary) << payload << i;
      }
      auto bytes = w.Build();
      std::ofstream(bundles / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      manifest.emplace_back(name, std::vector<std::string>{});
    }
    engine::AssetBundleWriter m(app::BundleCache::kManifestBundleName);
    m.Add(app::BundleCache::kManifestAssetName, "AssetBundleManifest", engine::AssetBundleManifest::Write(manifest));
    auto mb = m.Build();
    std::ofstream(bundles / app::BundleCache::kManifestBundleName, std::ios::binary)
        .write(reinterpret_cast<const char*>(mb.data()), mb.size());
    std::ofstream(bundles / app::BundleCache::kIndexFileName) << engine::AssetBundleIndex::Write(index);

    engine::ApplicationSettings s;
    s.streamingAssetsPath = root / "streaming";
    s.persistentDataPath = root / "persistent";
    engine::Application::Configure(s);
    // Comes after the files are written and the paths configured. Run returns once the enumerator
    // is finished, so the manager's Init starts with the cache's Init complete.
    Run(app::BundleCache::GetInstance().Init());
    Run(app::ResourceManager::GetInstance().Init());
  }
  ~Fixture() { fs::remove_all(root); }

  // Steps a start-up routine to its end with one whole frame after each unfinished step, so work
  // that waits for time or for an Update can go on. A null routine returns at once.
  void Run(engine::EnumeratorPtr e) {
    while (e && e->MoveNext()) Frame();
  }
  void Frame() {
    clock->AdvanceSeconds(0.02);
    player.Tick();
    app::BundleCache::GetInstance().Update();
    app::ResourceManager::GetInstance().Update();
  }
};

// The static is built by the first benchmark that runs, outside its timed loop, and destroyed at
// exit, which removes the directory.
Fixture& F() {
  static Fixture f;
  return f;
}

const app::AssetType& Text() { return app::AssetType::Named("TextAsset"); }

void LoadAssets_Baseline(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) {
    size_t total = 0;
    for (const fs::path& p : f.files) {
      std::ifstream in(p, std::ios::binary);
      std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      total += bytes.size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}

void LoadAssets_Cold(benchmark::State& state) {
  Fixture& f = F();
  auto& rm = app::ResourceManager::GetInstance();
  for (auto _ : state) {
    for (const std::string& p : f.paths) benchmark::DoNotOptimize(rm.Load(p, Text()).get());
    state.PauseTiming();
    for (const std::string& p : f.paths) rm.Unload(p, Text());
    // Frame updates the cache before the manager, so what the manager lets go of in the first
    // frame reaches the cache in the second.
    f.Frame();  // entries released
    f.Frame();  // bundles unloaded
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}

void LoadAssets_Warm(benchmark::State& state) {
  Fixture& f = F();
  auto& rm = app::ResourceManager::GetInstance();
  // Pairs with the Unload after the timed loop. Without this load, the Unload inside the loop
  // would give up the asset's last use, and the passes would no longer measure cached entries.
  for (const std::string& p : f.paths) rm.Load(p, Text());  // held for the whole run
  for (auto _ : state) {
    for (const std::string& p : f.paths) {
      benchmark::DoNotOptimize(rm.Load(p, Text()).get());
      rm.Unload(p, Text());
    }
  }
  for (const std::string& p : f.paths) rm.Unload(p, Text());
  // Leaves the shared fixture empty again, so that a later cold run does not find these entries.
  f.Frame();
  f.Frame();
  state.SetItemsProcessed(state.iterations() * kAssets);
}

}  // namespace

BENCHMARK(LoadAssets_Baseline);
BENCHMARK(LoadAssets_Cold);
BENCHMARK(LoadAssets_Warm);
