#pragma once
// Loaders: one asset (normalised path, type) loaded and held for a resource
// cache entry. The bundle-asset loader takes it from an asset bundle through
// the bundle cache; the resources loader from the built-in resources. Both
// live idle (0) -> running (1, asynchronous) -> finished (2, with or without
// an asset) and are pooled per kind. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "app/resources/AssetType.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "session/AssetPath.h"

namespace kestrel::engine {
class AssetBundleRequest;
class AssetBundleAsyncRequest;
}  // namespace kestrel::engine

namespace kestrel::app {

class BundleIndex;
class BundleRecord;

class IAssetLoader {
 public:
  virtual ~IAssetLoader() = default;
  virtual engine::Ref<engine::Object> GetAsset() const = 0;
  virtual const std::string& GetPath() const = 0;
  virtual const AssetType* GetType() const = 0;
  virtual int GetState() const = 0;
  virtual float GetProgress() const = 0;
  virtual void LoadAsync() = 0;
  virtual void Load() = 0;
  /// Returns the loader to its pool; `self` is the owning pointer.
  virtual void Recycle(std::unique_ptr<IAssetLoader> self) = 0;
  virtual void Unload() = 0;
  virtual void Update() = 0;
  /// Gives back what the loader holds and clears it.
  virtual void Dispose() = 0;
};

class AssetLoader : public IAssetLoader {
 public:
  engine::Ref<engine::Object> GetAsset() const override { return HeldAsset; }
  const std::string& GetPath() const override { return LoaderPath; }
  const AssetType* GetType() const override { return LoaderType; }
  int GetState() const override { return LoaderState; }
  float GetProgress() const override { return LoaderProgress; }
  void LoadAsync() override;
  void Load() override;
  void Unload() override;
  void Update() override;
  void Dispose() override;

  /// Held through the engine's release of unused assets while the loader has it.
  engine::AssetHold HeldAsset;
  std::string LoaderPath;
  const AssetType* LoaderType = nullptr;
  int LoaderState = 0;
  float LoaderProgress = 0.0f;

 protected:
  virtual void OnUnload() {}
  virtual void OnLoadAsync() = 0;
  virtual void OnLoad() = 0;
  /// Finishes an asynchronous load with its result.
  void SetResult(engine::Ref<engine::Object> asset);
  virtual void OnUpdate() = 0;

 private:
  void LogMissing() const;
};

class BundleAssetLoader final : public AssetLoader {
 public:
  void Init(const std::string& path, const AssetType& type, const std::string& bundleName, const std::string& assetName);
  void Recycle(std::unique_ptr<IAssetLoader> self) override;
  void Dispose() override;

  std::shared_ptr<BundleRecord> BundleRef;
  std::string BundleAssetName;
  std::shared_ptr<engine::AssetBundleRequest> AssetRequest;

 protected:
  void OnLoadAsync() override;
  void OnLoad() override;
  void OnUpdate() override;
};

/// The built-in resources: a folder of assets shipped with the program.
struct BuiltinResources {
  using LoadFunction = std::function<engine::Ref<engine::Object>(const std::string& path, const AssetType& type)>;
  /// Sets the reader of built-in resources (none: every built-in load finds nothing).
  static void SetSource(LoadFunction load);
  static engine::Ref<engine::Object> Load(const std::string& path, const AssetType& type);
};

class ResourcesLoader final : public AssetLoader {
 public:
  void Recycle(std::unique_ptr<IAssetLoader> self) override;
  void Dispose() override;

  std::shared_ptr<engine::AssetBundleAsyncRequest> PendingResourceLoad;

 protected:
  void OnLoadAsync() override;
  void OnLoad() override;
  void OnUpdate() override;
};

class AssetLoaderFactory {
 public:
  /// A factory over the bundle cache's current index.
  static std::unique_ptr<AssetLoaderFactory> Create();
  explicit AssetLoaderFactory(const BundleIndex* index) : FactoryIndex(index) {}

  /// A bundle-asset loader when the index holds (path, type name), else a resources loader.
  std::unique_ptr<IAssetLoader> CreateLoader(const std::string& path, const AssetType& type) const;

  const BundleIndex* FactoryIndex;
};

using session::AssetPath;

}  // namespace kestrel::app
