/*
 * Loads one asset per loader, from a bundle or from the built-in source, as the factory decides by
 * looking in the bundle index. LoaderState runs from 0 (idle) through 1 (loading) to 2 (finished).
 * LoadAsync starts a load that Update polls until SetResult ends it, while Load finishes at once
 * from either earlier state. Dispose brings a loader back to 0, and Recycle hands it to the pool
 * of its own type.
 */
#include "app/resources/AssetLoader.h"

#include "app/resources/BundleCache.h"
#include "app/resources/ResourceManager.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "engine/AssetBundle.h"
#include "session/OptionalAsset.h"

namespace kestrel::app {

// ---- base ----

void AssetLoader::LoadAsync() {
  if (LoaderState != 0) return;
  OnLoadAsync();
  // Set after the hook, so a SetResult from inside OnLoadAsync would still find state 0 and be
  // logged as never started.
  LoaderState = 1;
}

// May overtake a running asynchronous load. A missing asset also ends in state 2, so finished does
// not mean that HeldAsset is set.
void AssetLoader::Load() {
  if (LoaderState == 0 || LoaderState == 1) {
    OnLoad();
    if (!HeldAsset) LogMissing();
  }
  LoaderState = 2;
  LoaderProgress = 1.0f;
}

// The state is kept, so a later Load does not fetch the asset again until Dispose has reset the
// loader.
void AssetLoader::Unload() {
  if (!HeldAsset) return;
  OnUnload();
  HeldAsset = nullptr;
}

void AssetLoader::Update() {
  if (LoaderState == 1) OnUpdate();
}

void AssetLoader::Dispose() {
  HeldAsset = nullptr;
  LoaderPath.clear();
  LoaderType = nullptr;
  LoaderState = 0;
  LoaderProgress = 0.0f;
}

// A result that arrives in state 2 is dropped silently, because the load has already finished.
// Null counts as a result and ends the load.
void AssetLoader::SetResult(engine::Ref<engine::Object> asset) {
  if (LoaderState == 1) {
    if (!asset) LogMissing();
    HeldAsset = asset;
    LoaderState = 2;
    LoaderProgress = 1.0f;
  } else if (LoaderState == 0) {
    Log::Error("AssetLoader: a result arrived for a load that was never started: " + LoaderPath);
  }
}

void AssetLoader::LogMissing() const {
  // A path its caller may rightly miss gives null quietly; the loader's path is the cache's normalized key.
  for (const std::string& optional : session::OptionalAssetScope::Open()) {
    if (ResourceManager::NormalizePath(optional) == LoaderPath) return;
  }
  Log::Error("AssetLoader: no asset '" + LoaderPath + "' of type " + (LoaderType ? LoaderType->name() : std::string("?")));
}

// ---- bundle assets ----

void BundleAssetLoader::Init(const std::string& path, const AssetType& type, const std::string& bundleName,
                             const std::string& assetName) {
  LoaderPath = path;
  // Only the address is kept, so the type object must outlive the loader's use.
  LoaderType = &type;
  BundleAssetName = assetName;
  // Taken here and given back in Dispose, so each Init needs its Dispose.
  BundleRef = BundleCache::GetInstance().AcquireBundle(bundleName);
}

void BundleAssetLoader::OnLoadAsync() {
  if (BundleRef) BundleRef->LoadAsync();
}

void BundleAssetLoader::OnLoad() {
  // Drops a pending request, as the direct load below replaces it.
  AssetRequest.reset();
  if (!BundleRef) return;
  BundleRef->Load();
  if (BundleRef->LoadedBundle) HeldAsset = BundleRef->LoadedBundle->LoadAsset(BundleAssetName, LoaderType->name());
}

void BundleAssetLoader::OnUpdate() {
  if (!BundleRef) {
    SetResult(nullptr);
    return;
  }
  if (!BundleRef->IsLoaded()) {
    // The bundle fills the first half of the progress and the asset the second: a bundle at 0.6
    // shows 0.3, an asset at 0.5 shows 0.75.
    LoaderProgress = 0.5f * BundleRef->Progress();
    return;
  }
  // The bundle has finished without content; ending with null keeps Update from polling forever.
  if (!BundleRef->LoadedBundle) {
    SetResult(nullptr);
    return;
  }
  if (!AssetRequest) AssetRequest = BundleRef->LoadedBundle->LoadAssetAsync(BundleAssetName, LoaderType->name());
  LoaderProgress = 0.5f + 0.5f * AssetRequest->progress();
  if (AssetRequest->isDone()) SetResult(AssetRequest->asset());
}

void BundleAssetLoader::Dispose() {
  BundleCache::GetInstance().ReleaseBundle(BundleRef);
  BundleRef.reset();
  AssetRequest.reset();
  BundleAssetName.clear();
  AssetLoader::Dispose();
}

void BundleAssetLoader::Recycle(std::unique_ptr<IAssetLoader> self) {
  if (self.get() != this) return;
  // Ownership moves to a pointer of the concrete type; without the release two owners would delete
  // the same object.
  self.release();
  ListPool::Release(std::unique_ptr<BundleAssetLoader>(this));
}

// ---- built-in resources ----

namespace {
BuiltinResources::LoadFunction& Source() {
  // Created on first use and never destroyed, so it stays valid during static destruction.
  static auto* source = new BuiltinResources::LoadFunction();
  return *source;
}

// A built-in resource read over frames like a bundle request; the read happens on completion.
class BuiltinResourceRequest final : public engine::AssetBundleAsyncRequest {
 public:
  BuiltinResourceRequest(std::string path, const AssetType& type) : path_(std::move(path)), type_(type) {}
  engine::Ref<engine::Object> asset() { return isDone() ? asset_ : nullptr; }

 private:
  void Complete() override { asset_ = BuiltinResources::Load(path_, type_); }
  std::string path_;
  const AssetType& type_;
  engine::Ref<engine::Object> asset_;
};
}  // namespace

void BuiltinResources::SetSource(LoadFunction load) { Source() = std::move(load); }

engine::Ref<engine::Object> BuiltinResources::Load(const std::string& path, const AssetType& type) {
  auto& source = Source();
  // Without a source each built-in load gives null, which the loader reports as a missing asset.
  if (!source) return nullptr;
  return source(path, type);
}

void ResourcesLoader::OnLoadAsync() { PendingResourceLoad = std::make_shared<BuiltinResourceRequest>(LoaderPath, *LoaderType); }

void ResourcesLoader::OnLoad() {
  PendingResourceLoad.reset();
  HeldAsset = BuiltinResources::Load(LoaderPath, *LoaderType);
}

void ResourcesLoader::OnUpdate() {
  // The cast holds because OnLoadAsync stores a BuiltinResourceRequest here.
  auto* request = static_cast<BuiltinResourceRequest*>(PendingResourceLoad.get());
  if (!request) {
    SetResult(nullptr);
    return;
  }
  LoaderProgress = request->progress();
  if (request->isDone()) SetResult(request->asset());
}

void ResourcesLoader::Dispose() {
  PendingResourceLoad.reset();
  AssetLoader::Dispose();
}

void ResourcesLoader::Recycle(std::unique_ptr<IAssetLoader> self) {
  if (self.get() != this) return;
  self.release();
  ListPool::Release(std::unique_ptr<ResourcesLoader>(this));
}

// ---- factory ----

std::unique_ptr<AssetLoaderFactory> AssetLoaderFactory::Create() {
  return std::make_unique<AssetLoaderFactory>(BundleCache::GetInstance().GetIndex());
}

// Without an index, or without an entry for this path and type, the asset is taken from the
// built-in source. An entry lacking a name is logged but still gets a bundle loader.
std::unique_ptr<IAssetLoader> AssetLoaderFactory::CreateLoader(const std::string& path, const AssetType& type) const {
  const BundleIndexEntry* entry = FactoryIndex ? FactoryIndex->TryGet(path, type.name()) : nullptr;
  if (entry) {
    if (entry->BundleName.empty() || entry->AssetName.empty()) {
      Log::Error("AssetLoaderFactory: the bundle index entry has no bundle or asset name: " + path);
    }
    std::unique_ptr<BundleAssetLoader> loader = ListPool::Get<BundleAssetLoader>();
    loader->Init(path, type, entry->BundleName, entry->AssetName);
    return loader;
  }
  std::unique_ptr<ResourcesLoader> loader = ListPool::Get<ResourcesLoader>();
  loader->LoaderPath = path;
  loader->LoaderType = &type;
  return loader;
}

}  // namespace kestrel::app
