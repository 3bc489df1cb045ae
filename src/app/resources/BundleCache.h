#pragma once
// Module 104. Everything the client knows about its asset bundles: where each
// bundle file lies (package or, when the update flow downloaded a newer copy,
// persistent folder), the bundle index (which bundle holds which asset), the
// direct dependencies from the bundle manifest, and one record per bundle in
// use with its loaded bundle, its dependency records and a reference count.
//
// Counts: +1 per AcquireBundle and per dependent record, -1 per ReleaseBundle
// and per reset of a dependent. A record at count 0 gets a release time
// (now + ResourceSettings::ReleaseDelay) in the next pass and is unloaded by
// the pass that reaches it; its dependencies lose their count then, so a chain
// unloads one pass per level. A bundle is always loaded after its
// dependencies. Dependency cycles are refused when the record would be built.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/resources/BundleIndex.h"
#include "app/resources/BundlePathProvider.h"
#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::engine {
class AssetBundle;
class AssetBundleCreateRequest;
class AssetBundleManifest;
}  // namespace kestrel::engine

namespace kestrel::app {

class BundleRecord;

class BundleState {
 public:
  explicit BundleState(BundleRecord& record) : record_(record) {}
  virtual ~BundleState() = default;
  virtual const char* Name() const = 0;
  virtual float Progress() { return 0.0f; }
  virtual void Unload();
  virtual void LoadAsync() {}
  virtual void Load() {}
  virtual void OnEnter() {}
  virtual void OnExit() {}
  virtual void Update() {}

 protected:
  BundleRecord& record_;
};

class UnloadedBundleState final : public BundleState {
 public:
  using BundleState::BundleState;
  const char* Name() const override { return "unloaded"; }
  void LoadAsync() override;
  void Load() override;
};

class LoadingBundleState final : public BundleState {
 public:
  using BundleState::BundleState;
  const char* Name() const override { return "loading"; }
  float Progress() override;
  void Load() override;
  void OnExit() override;
  void Update() override;
};

class LoadedBundleState final : public BundleState {
 public:
  using BundleState::BundleState;
  const char* Name() const override { return "loaded"; }
  float Progress() override { return 1.0f; }
  void Unload() override;
};

/// One bundle in use.
class BundleRecord {
 public:
  BundleRecord();
  BundleRecord(const BundleRecord&) = delete;
  BundleRecord& operator=(const BundleRecord&) = delete;

  std::string RecordName;
  std::shared_ptr<engine::AssetBundle> LoadedBundle;  ///< null until loaded, or when the file failed
  std::string FilePath;
  std::vector<std::shared_ptr<BundleRecord>> DependencyRecords;
  float ReleaseTime = -1.0f;
  int RefCount = 0;
  std::shared_ptr<engine::AssetBundleCreateRequest> CreateRequest;

  BundleState* CurrentState;
  LoadedBundleState LoadedState;
  LoadingBundleState LoadingState;
  UnloadedBundleState UnloadedState;

  void ChangeState(BundleState* state);
  bool IsLoaded() const { return CurrentState == &LoadedState; }
  float Progress() { return CurrentState->Progress(); }
  void LoadAsync() { CurrentState->LoadAsync(); }
  void Load() { CurrentState->Load(); }
  void Unload() { CurrentState->Unload(); }
  void Init(std::string name, std::string path, std::vector<std::shared_ptr<BundleRecord>> dependencies);
  void Reset();
  /// Steps the state; true when the release time has come (the bundle is then unloaded).
  bool TryRelease(float now);
  void Retain() {
    ++RefCount;
    ReleaseTime = -1.0f;
  }
  void Release() {
    if (RefCount > 0) --RefCount;
  }
};

class BundleCache final : public Singleton<BundleCache>, public ModuleBase {
 public:
  static constexpr int kModuleId = 104;
  /// Name of the manifest bundle; also the last folder of both bundle roots.
  static constexpr const char* kManifestBundleName = "main";
  /// Folder below the package and persistent roots that holds the bundle roots.
  static constexpr const char* kBundleFolder = "bundles";
  /// Name of the manifest asset inside the manifest bundle.
  static constexpr const char* kManifestAssetName = "AssetBundleManifest";
  /// File name of the bundle index beside the bundles.
  static constexpr const char* kIndexFileName = "bundleindex.txt";

  struct Settings {
    std::string packageRoot;     ///< empty: <streaming assets>/bundles/main
    std::string persistentRoot;  ///< empty: <persistent data>/bundles/main
    /// Names of the bundles the update flow downloaded (read from its bundle list); none when null.
    std::function<std::vector<std::string>()> patchedBundles;
  };
  /// Takes effect at the next Init.
  void Configure(Settings settings) { settings_ = std::move(settings); }

  engine::EnumeratorPtr Init() override;
  void Update() override;
  void Update(float now);

  /// The record of a bundle with one more reference; null when it cannot be built.
  std::shared_ptr<BundleRecord> AcquireBundle(const std::string& bundleName);
  /// Gives one reference back and clears `record`.
  void ReleaseBundle(std::shared_ptr<BundleRecord>& record);
  std::shared_ptr<BundleRecord> GetOrCreateRecord(const std::string& bundleName);
  /// Direct dependencies from the manifest, or null when the manifest does not list the bundle.
  const std::vector<std::string>* GetDependencies(const std::string& bundleName) const;

  const BundleIndex* GetIndex() const { return LoadedIndex.get(); }
  void SetIndex(std::unique_ptr<BundleIndex> index) { LoadedIndex = std::move(index); }
  int GetRecordCount() const { return static_cast<int>(BundleRecords.size()); }
  int GetDependencyCount() const { return DependencyTable ? static_cast<int>(DependencyTable->size()) : 0; }
  /// The record of a bundle in use, or null (tests, diagnostics).
  std::shared_ptr<BundleRecord> FindRecord(const std::string& bundleName) const;
  const BundlePathProvider* GetPathProvider() const { return PathProvider.get(); }

  /// Reads the manifest bundle into the dependency table; false when it cannot.
  bool LoadManifest();
  /// Drops records, index and manifest (the process keeps them otherwise; tests restart here).
  void Clear();

 private:
  friend class Singleton<BundleCache>;
  BundleCache() = default;

  engine::Routine InitRoutine();
  std::shared_ptr<BundleRecord> CreateRecord(const std::string& bundleName);
  bool LoadManifestBundle(std::shared_ptr<engine::AssetBundleManifest>& manifest);
  /// True (with an error naming the cycle) when the bundle's dependencies lead back to a bundle on the way.
  bool HasCycle(const std::string& bundleName) const;

  std::unique_ptr<BundlePathProvider> PathProvider;
  std::unordered_map<std::string, std::shared_ptr<BundleRecord>> BundleRecords;
  float BundleClock = 0.0f;
  std::unique_ptr<std::unordered_map<std::string, std::vector<std::string>>> DependencyTable;
  std::unique_ptr<BundleIndex> LoadedIndex;
  Settings settings_;
};

}  // namespace kestrel::app
