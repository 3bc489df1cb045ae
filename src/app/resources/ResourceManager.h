#pragma once
// Module 105. The one place through which game code, the config registry and
// the scripts obtain engine assets. A caller names an asset by a path and a
// type; the path is normalised (blanks around it removed, the extension from
// the last '.' removed, lower case) and one cache entry per (path, type) keeps
// a loader and a reference count. Every Load is matched by one Unload with the
// same path and type, also when nothing was found. At count 0 an entry gets a
// release time (now + ResourceSettings::ReleaseDelay) and is released by the
// first per-frame pass that finds the time reached and its load finished.
//
// Type mapping: component types load their game object (the caller gets the
// component), settings-asset types share the ScriptableObject entry.
// Asynchronous completion is reported from a later per-frame pass, never from
// inside LoadAsync. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/resources/AssetLoader.h"
#include "app/resources/AssetType.h"
#include "core/IModule.h"
#include "core/Singleton.h"
#include "core/SnapshotDictionary.h"

namespace kestrel::app {

class ResourceCacheEntry {
 public:
  using LoadedCallback = std::function<void(engine::Ref<engine::Object>)>;
  using ProgressCallback = std::function<void(float)>;

  std::unique_ptr<IAssetLoader> Loader;
  float ReleaseTime = -1.0f;
  int RefCount = 0;
  std::vector<LoadedCallback> OnLoaded;
  std::vector<ProgressCallback> OnProgress;
  /// In the manager's list of entries the per-frame pass visits.
  bool InReleasePass = false;

  void Retain() {
    ++RefCount;
    ReleaseTime = -1.0f;
  }
  /// False when the count was already 0 (an error is logged) or is still above 0.
  bool Release();
  bool TryRelease(float now);
  void Tick();
  void NotifyProgress();
  void NotifyCompleted();
  void Reset();
  /// Loaded, held and no one waiting: a pass has nothing to do for it.
  bool IsSettled() const;
};

class ResourceManager final : public Singleton<ResourceManager>, public ModuleBase {
 public:
  static constexpr int kModuleId = 105;

  engine::EnumeratorPtr Init() override;
  void Release() override { ReleaseAll(); }
  void Update() override;
  void Update(float now);

  /// Synchronous load; count + 1. Null when nothing was found.
  engine::Ref<engine::Object> Load(const std::string& path, const AssetType& type);
  /// Asynchronous load; count + 1. `onLoaded` (may be null) and `onProgress` (may be null)
  /// run from later per-frame passes.
  void LoadAsync(const std::string& path, const AssetType& type, ResourceCacheEntry::LoadedCallback onLoaded,
                 ResourceCacheEntry::ProgressCallback onProgress = nullptr);
  /// Count - 1; at 0 the entry gets its release time.
  void Unload(const std::string& path, const AssetType& type);

  template <class T>
  engine::Ref<T> Load(const std::string& path) {
    return engine::Ref<T>(dynamic_cast<T*>(Load(path, AssetType::Of<T>()).get()));
  }
  template <class T>
  void LoadAsync(const std::string& path, std::function<void(engine::Ref<T>)> onLoaded,
                 ResourceCacheEntry::ProgressCallback onProgress = nullptr) {
    ResourceCacheEntry::LoadedCallback wrapped;
    if (onLoaded) {
      wrapped = [cb = std::move(onLoaded)](engine::Ref<engine::Object> o) { cb(engine::Ref<T>(dynamic_cast<T*>(o.get()))); };
    }
    LoadAsync(path, AssetType::Of<T>(), std::move(wrapped), std::move(onProgress));
  }
  template <class T>
  void Unload(const std::string& path) {
    Unload(path, AssetType::Of<T>());
  }

  /// Memoised normalisation of an asset path.
  static const std::string& NormalizePath(const std::string& path);

  int GetCount() const { return CacheEntries.GetCount(); }
  /// Appends (path, type name) of every entry.
  void CollectLoaded(std::vector<std::pair<std::string, std::string>>& out);
  bool GetTraceLoads() const { return TraceLoads; }
  void SetTraceLoads(bool trace) { TraceLoads = trace; }
  /// Resets every entry and empties the cache (also the module's release hook).
  void ReleaseAll();
  /// How many times ReleaseAll ran: a holder whose records are older holds no reference any more.
  uint64_t ReleaseCount() const { return Releases; }

  /// The entry of a path and type, or null (tests, diagnostics).
  const ResourceCacheEntry* FindEntry(const std::string& path, const AssetType& type) const;

 private:
  friend class Singleton<ResourceManager>;
  ResourceManager();

  engine::Routine InitRoutine();
  static const AssetType& EntryType(const AssetType& type, bool redirectComponentBase);
  static std::string Key(const std::string& path, const AssetType& type);
  ResourceCacheEntry& GetOrCreate(const std::string& path, const AssetType& type);
  IAssetLoader* LoadInternal(const std::string& path, const AssetType& type);
  void LoadAsyncInternal(const std::string& path, ResourceCacheEntry::ProgressCallback onProgress,
                         const AssetType& type, ResourceCacheEntry::LoadedCallback onLoaded);
  void UnloadInternal(const std::string& path, const AssetType& type);
  std::unique_ptr<IAssetLoader> CreateLoader(const std::string& path, const AssetType& type);
  /// False when the entry was released.
  bool ReleaseStep(ResourceCacheEntry* entry);
  /// Puts the entry in the per-frame pass (once).
  void Enlist(ResourceCacheEntry* entry);

  SnapshotDictionary<std::string, ResourceCacheEntry*> CacheEntries;
  std::unique_ptr<AssetLoaderFactory> LoaderFactory;
  // Only entries loading, waited for or awaiting release: a loaded, held entry costs no pass.
  std::vector<ResourceCacheEntry*> PassEntries;
  std::vector<ResourceCacheEntry*> Walking;
  bool InPass = false;
  float ReleaseClock = 0.0f;
  bool TraceLoads = false;
  uint64_t Releases = 0;
};

}  // namespace kestrel::app
