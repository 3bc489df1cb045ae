/*
 * Serves loads and unloads from a cache of counted entries and does the deferred work in a
 * per-frame pass. Load and LoadAsync normalise the path, map the type and retain the entry that
 * GetOrCreate finds or makes; Unload lowers the count and, at 0, stamps a release time. Enlist
 * puts entries with work left in PassEntries, which Update swaps into Walking; ReleaseStep then
 * advances each loader, runs the callbacks and frees what is due. Callbacks may load, unload or
 * release everything in the middle of that walk, so InReleasePass and Releases track what changed
 * under it.
 */
#include "app/resources/ResourceManager.h"

#include <algorithm>
#include <exception>
#include <typeinfo>
#include <unordered_map>

#include "app/resources/ResourceSettings.h"
#include "core/CollectionErrors.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "core/TypeName.h"
#include "engine/Time.h"

namespace kestrel::app {

namespace {

// The error pair of a throwing callback: its message, then what stands in for the trace.
void LogCallbackError(const char* what, std::exception_ptr error) {
  try {
    // Rethrowing is how the type and message of the stored exception are recovered; both handlers
    // end here, so one throwing callback does not stop the ones after it.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::Error(std::string("ResourceManager: a ") + what + " callback threw: " + e.what());
    Log::Error(std::string("  at ") + TypeName(typeid(e)));
  } catch (...) {
    Log::Error(std::string("ResourceManager: a ") + what + " callback threw an unknown exception");
    Log::Error("  at (no trace)");
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// ---- entries ----

bool ResourceCacheEntry::Release() {
  // The result is true just on the step from 1 to 0, which makes UnloadInternal schedule the
  // release. An extra unload at 0 changes nothing, so it does not push back a release time already
  // set.
  if (RefCount <= 0) {
    Log::Error("ResourceManager: unload of an entry whose count is already " + std::to_string(RefCount) + ": " +
               (Loader ? Loader->GetPath() : std::string()));
    return false;
  }
  --RefCount;
  return RefCount == 0;
}

bool ResourceCacheEntry::TryRelease(float now) {
  if (!Loader) return false;
  Loader->Update();
  Tick();
  // Tested after Tick because a callback may have retained the entry, which puts ReleaseTime back
  // to -1, meaning no release is scheduled. With ReleaseTime 12.0, a pass at 11.9 keeps the entry
  // and a pass at 12.0 goes on.
  if (ReleaseTime < 0.0f || now < ReleaseTime) return false;
  // A load still running at its release time keeps the entry; it is not settled, so Update lists
  // it again and a later pass retries.
  if (Loader->GetState() != 2) return false;
  Loader->Unload();
  return true;
}

void ResourceCacheEntry::Tick() {
  NotifyProgress();
  if (Loader && Loader->GetState() == 2) NotifyCompleted();
}

void ResourceCacheEntry::NotifyProgress() {
  if (OnProgress.empty() || !Loader) return;
  const float progress = Loader->GetProgress();
  // Callbacks may add to the list; walk the ones present now by index.
  for (size_t i = 0, n = OnProgress.size(); i < n && i < OnProgress.size(); ++i) {
    try {
      if (OnProgress[i]) OnProgress[i](progress);
    } catch (...) {
      LogCallbackError("progress", std::current_exception());
    }
  }
}

void ResourceCacheEntry::NotifyCompleted() {
  // Every loaded entry passes here each frame; most have no one waiting.
  if (OnLoaded.empty() && OnProgress.empty()) return;
  // Moved out before the calls, so a callback that starts another load of this entry appends to
  // the emptied member list and is served by a later pass, not by this loop.
  std::vector<LoadedCallback> callbacks = std::move(OnLoaded);
  OnLoaded.clear();
  OnProgress.clear();
  if (callbacks.empty() || !Loader) return;
  engine::Ref<engine::Object> asset = Loader->GetAsset();
  for (auto& cb : callbacks) {
    try {
      if (cb) cb(asset);
    } catch (...) {
      LogCallbackError("completion", std::current_exception());
    }
  }
}

bool ResourceCacheEntry::IsSettled() const {
  return !Loader || (Loader->GetState() == 2 && ReleaseTime < 0.0f && OnLoaded.empty() && OnProgress.empty());
}

void ResourceCacheEntry::Reset() {
  RefCount = 0;
  InReleasePass = false;
  if (Loader) {
    Loader->Dispose();
    // Recycle is called on the loader while taking ownership of that same loader, so the raw
    // pointer is fetched before the unique_ptr is moved from.
    IAssetLoader* raw = Loader.get();
    raw->Recycle(std::move(Loader));
  }
  Loader.reset();
  OnLoaded.clear();
  OnProgress.clear();
  ReleaseTime = -1.0f;
}

// ---- manager ----

ResourceManager::ResourceManager() : CacheEntries(0) {}

engine::EnumeratorPtr ResourceManager::Init() { return InitRoutine().Share(); }

engine::Routine ResourceManager::InitRoutine() {
  ReleaseClock = 0.0f;
  LoaderFactory = AssetLoaderFactory::Create();
  co_yield nullptr;
}

const std::string& ResourceManager::NormalizePath(const std::string& path) {
  // Keyed by the raw spelling and never erased. References to unordered_map elements survive a
  // rehash, so callers may hold the returned string while further paths are added.
  static auto* memo = [] {
    auto* m = new std::unordered_map<std::string, std::string>();
    m->reserve(32768);
    return m;
  }();
  auto it = memo->find(path);
  if (it != memo->end()) return it->second;
  size_t start = 0, end = path.size();
  while (start < end && IsBlank(path[start])) ++start;
  while (end > start && IsBlank(path[end - 1])) --end;
  std::string result;
  if (start < end) {
    // A '.' at the first character does not start an extension.
    size_t dot = path.rfind('.', end - 1);
    // " UI/Icon.v2.PNG " becomes "ui/icon.v2", while ".Cfg" keeps its leading dot and becomes
    // ".cfg". A blank path gives an empty string.
    if (dot != std::string::npos && dot > start) end = dot;
    result.reserve(end - start);
    for (size_t i = start; i < end; ++i) {
      char c = path[i];
      result.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
  }
  return memo->emplace(path, std::move(result)).first->second;
}

const AssetType& ResourceManager::EntryType(const AssetType& type, bool redirectComponentBase) {
  if (type.DerivedFromComponent() || (redirectComponentBase && type.IsComponentOrDerived())) {
    return AssetType::GameObjectType();
  }
  if (type.IsScriptableOrDerived()) return AssetType::ScriptableObjectType();
  return type;
}

std::string ResourceManager::Key(const std::string& path, const AssetType& type) {
  std::string k;
  k.reserve(path.size() + type.name().size() + 1);
  // The zero character keeps the parts apart: without it, "ab" with type "C" and "a" with type
  // "bC" would share a key.
  k.append(path).push_back('\0');  // one type per name, so the name stands for the type
  k.append(type.name());
  return k;
}

ResourceCacheEntry& ResourceManager::GetOrCreate(const std::string& path, const AssetType& type) {
  std::string key = Key(path, type);
  ResourceCacheEntry* entry = nullptr;
  if (!CacheEntries.TryGetValue(key, entry) || !entry) {
    // The cache holds a raw pointer, so ownership rests with it until ReleaseStep or ReleaseAll
    // wraps the entry in a unique_ptr again for the pool.
    entry = ListPool::Get<ResourceCacheEntry>().release();
    entry->Loader = CreateLoader(path, type);
    CacheEntries.Add(key, entry);
    Enlist(entry);
  }
  return *entry;
}

std::unique_ptr<IAssetLoader> ResourceManager::CreateLoader(const std::string& path, const AssetType& type) {
  if (TraceLoads) Log::Notice("ResourceManager: new loader for '" + path + "' of type " + type.name() + ".");
  // Covers a load made before InitRoutine has created the factory.
  if (!LoaderFactory) return AssetLoaderFactory(nullptr).CreateLoader(path, type);
  return LoaderFactory->CreateLoader(path, type);
}

IAssetLoader* ResourceManager::LoadInternal(const std::string& path, const AssetType& type) {
  ResourceCacheEntry& entry = GetOrCreate(path, type);
  // Retaining also cancels a scheduled release, so an entry waiting out its delay is reused with
  // its loader.
  entry.Retain();
  entry.Loader->Load();
  if (!entry.IsSettled()) Enlist(&entry);
  return entry.Loader.get();
}

engine::Ref<engine::Object> ResourceManager::Load(const std::string& path, const AssetType& type) {
  const std::string& key = NormalizePath(path);
  if (type.DerivedFromComponent()) {
    engine::Ref<engine::Object> asset = LoadInternal(key, AssetType::GameObjectType())->GetAsset();
    auto* go = dynamic_cast<engine::GameObject*>(asset.get());
    // The game object's entry stays retained even when the result is null here or the component is
    // missing, so the caller still owes one Unload.
    if (!go) return nullptr;
    return engine::Ref<engine::Object>(go->GetComponent(type.name()));
  }
  return LoadInternal(key, EntryType(type, false))->GetAsset();
}

void ResourceManager::LoadAsync(const std::string& path, const AssetType& type,
                                ResourceCacheEntry::LoadedCallback onLoaded,
                                ResourceCacheEntry::ProgressCallback onProgress) {
  const std::string& key = NormalizePath(path);
  if (type.IsComponentOrDerived()) {
    // The type is captured by reference and read at completion, so it must outlive the load.
    ResourceCacheEntry::LoadedCallback wrapped = [cb = std::move(onLoaded), &type](engine::Ref<engine::Object> o) {
      if (!cb) return;
      auto* go = dynamic_cast<engine::GameObject*>(o.get());
      cb(go ? engine::Ref<engine::Object>(go->GetComponent(type.name())) : engine::Ref<engine::Object>());
    };
    LoadAsyncInternal(key, std::move(onProgress), AssetType::GameObjectType(), std::move(wrapped));
    return;
  }
  LoadAsyncInternal(key, std::move(onProgress), EntryType(type, true), std::move(onLoaded));
}

void ResourceManager::LoadAsyncInternal(const std::string& path, ResourceCacheEntry::ProgressCallback onProgress,
                                        const AssetType& type, ResourceCacheEntry::LoadedCallback onLoaded) {
  ResourceCacheEntry& entry = GetOrCreate(path, type);
  entry.Retain();
  entry.Loader->LoadAsync();
  entry.OnLoaded.push_back(std::move(onLoaded));
  if (onProgress) entry.OnProgress.push_back(std::move(onProgress));
  // Listed even when the asset is already loaded, because the callback is run by the pass.
  Enlist(&entry);
}

void ResourceManager::Unload(const std::string& path, const AssetType& type) {
  UnloadInternal(NormalizePath(path), EntryType(type, true));
}

void ResourceManager::UnloadInternal(const std::string& path, const AssetType& type) {
  ResourceCacheEntry* entry = nullptr;
  if (!CacheEntries.TryGetValue(Key(path, type), entry) || !entry) return;
  if (!entry->Release()) return;
  // With the count at 0, callbacks still waiting are dropped and will not be called.
  entry->OnLoaded.clear();
  // Counted from the time of the last Update: with the clock at 100 and a delay of 5, the entry is
  // due at 105.
  entry->ReleaseTime = ReleaseClock + ResourceSettings::GetInstance().ReleaseDelay;
  Enlist(entry);
}

void ResourceManager::Enlist(ResourceCacheEntry* entry) {
  if (entry->InReleasePass) return;
  entry->InReleasePass = true;
  PassEntries.push_back(entry);
}

void ResourceManager::Update() { Update(engine::Time::unscaledTime()); }

void ResourceManager::Update(float now) {
  ReleaseClock = now;
  if (InPass) throw InvalidOperationError("ResourceManager: a release pass started from inside one");
  InPass = true;
  // The walk visits the entries listed when it starts; callbacks list entries for the next pass.
  Walking.swap(PassEntries);
  // Cleared before the first step, so that a callback can list any entry again, including one this
  // walk has yet to reach.
  for (ResourceCacheEntry* e : Walking) e->InReleasePass = false;
  // The destructor ends the pass on the early return and on an exception too; otherwise InPass
  // would stay set and the next Update would throw.
  struct EndPass {
    ResourceManager* self;
    ~EndPass() {
      self->Walking.clear();
      self->InPass = false;
    }
  } end{this};
  // ReleaseAll raises this counter, and a change tells the loop that the pointers left in Walking
  // must not be used.
  const uint64_t releases = Releases;
  for (size_t i = 0; i < Walking.size(); ++i) {
    ResourceCacheEntry* e = Walking[i];
    const bool kept = ReleaseStep(e);
    // A callback released everything: every entry left in this walk was reset.
    if (Releases != releases) return;
    if (kept && !e->IsSettled()) Enlist(e);
  }
}

bool ResourceManager::ReleaseStep(ResourceCacheEntry* entry) {
  if (!entry || !entry->Loader) return true;
  if (!entry->TryRelease(ReleaseClock)) return true;
  // Built before Reset, which gives the loader away. The loader must report the path and type it
  // was created with, or the entry would not be found for removal.
  std::string key = Key(entry->Loader->GetPath(), *entry->Loader->GetType());
  // A callback of this pass may have listed it again.
  if (entry->InReleasePass) PassEntries.erase(std::find(PassEntries.begin(), PassEntries.end(), entry));
  entry->Reset();
  CacheEntries.Remove(key);
  ListPool::Release(std::unique_ptr<ResourceCacheEntry>(entry));
  return false;
}

void ResourceManager::CollectLoaded(std::vector<std::pair<std::string, std::string>>& out) {
  CacheEntries.ForEach([&](ResourceCacheEntry* e) {
    if (e && e->Loader) out.emplace_back(e->Loader->GetPath(), e->Loader->GetType()->name());
  });
}

void ResourceManager::ReleaseAll() {
  TraceLoads = false;
  ++Releases;
  // Pointers are copied out and the cache emptied before any entry is reset, so a lookup made
  // during the resets cannot find an old entry.
  std::vector<ResourceCacheEntry*> entries;
  CacheEntries.ForEach([&](ResourceCacheEntry* e) { entries.push_back(e); });
  CacheEntries.Clear();
  PassEntries.clear();
  for (ResourceCacheEntry* e : entries) {
    e->Reset();
    ListPool::Release(std::unique_ptr<ResourceCacheEntry>(e));
  }
}

const ResourceCacheEntry* ResourceManager::FindEntry(const std::string& path, const AssetType& type) const {
  // Looks up without retaining, so the pointer is good only until the entry is released.
  ResourceCacheEntry* entry = nullptr;
  CacheEntries.TryGetValue(Key(NormalizePath(path), EntryType(type, true)), entry);
  return entry;
}

}  // namespace kestrel::app
