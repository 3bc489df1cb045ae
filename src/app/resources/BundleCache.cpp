/*
 * Finds, loads, shares and releases bundle files. Init sets up the paths, reads the index and
 * fills the dependency table, without which no new record can be made. AcquireBundle then builds
 * records through GetOrCreateRecord and CreateRecord, dependencies first. A record passes its load
 * calls to its current state object, which moves it on to loading or loaded. Update drives
 * asynchronous loads as well as delayed releases, so both need it to be called repeatedly.
 */
#include "app/resources/BundleCache.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <unordered_set>

#include "app/resources/ResourceSettings.h"
#include "core/Log.h"
#include "core/Refusals.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleManifest.h"
#include "engine/Time.h"

namespace kestrel::app {

// ---- states ----

namespace {
// A bundle whose file does not load is refused for the rest of the run's summary.
void NoteLoad(const BundleRecord& record) {
  if (!record.LoadedBundle) Refusals::Record(Refusals::Kind::Bundle, record.RecordName, "cannot be read: " + record.FilePath);
}
}  // namespace

void BundleState::Unload() { Log::Error(std::string("BundleCache: cannot unload a bundle in state ") + Name()); }

void UnloadedBundleState::LoadAsync() {
  // Dependencies already loading or loaded ignore this call, since those states inherit the empty
  // LoadAsync. No file is read here; the loading state's Update starts that.
  for (auto& d : record_.DependencyRecords) d->LoadAsync();
  record_.ChangeState(&record_.LoadingState);
}

void UnloadedBundleState::Load() {
  for (auto& d : record_.DependencyRecords) d->Load();
  record_.LoadedBundle = engine::AssetBundle::LoadFromFile(record_.FilePath);
  NoteLoad(record_);
  record_.ChangeState(&record_.LoadedState);
}

// Progress stays at 0 while the record waits for its dependencies, because the request is made
// only after they are loaded.
float LoadingBundleState::Progress() { return record_.CreateRequest ? record_.CreateRequest->progress() : 0.0f; }

// A synchronous load overtakes a pending asynchronous one: the file is read now, and leaving the
// state drops the request.
void LoadingBundleState::Load() {
  for (auto& d : record_.DependencyRecords) d->Load();
  record_.LoadedBundle = engine::AssetBundle::LoadFromFile(record_.FilePath);
  NoteLoad(record_);
  record_.ChangeState(&record_.LoadedState);
}

void LoadingBundleState::OnExit() { record_.CreateRequest.reset(); }

void LoadingBundleState::Update() {
  for (auto& d : record_.DependencyRecords) {
    // The next pass tries again. A dependency whose file failed still counts as loaded, with a
    // null bundle, so it does not hold its dependents back forever.
    if (!d->IsLoaded()) return;
  }
  if (!record_.CreateRequest) record_.CreateRequest = engine::AssetBundle::LoadFromFileAsync(record_.FilePath);
  if (record_.CreateRequest->isDone()) {
    // The bundle is taken before the state changes, because OnExit resets the request.
    record_.LoadedBundle = record_.CreateRequest->assetBundle();
    NoteLoad(record_);
    record_.ChangeState(&record_.LoadedState);
  }
}

// The state stays loaded with a null bundle; BundleCache::Update then drops the whole record.
void LoadedBundleState::Unload() {
  if (record_.LoadedBundle) record_.LoadedBundle->Unload(true);
  record_.LoadedBundle.reset();
}

// ---- record ----

BundleRecord::BundleRecord()
    : CurrentState(&UnloadedState), LoadedState(*this), LoadingState(*this), UnloadedState(*this) {}

void BundleRecord::ChangeState(BundleState* state) {
  if (state == CurrentState) return;
  CurrentState->OnExit();
  CurrentState = state;
  CurrentState->OnEnter();
}

void BundleRecord::Init(std::string name, std::string path, std::vector<std::shared_ptr<BundleRecord>> dependencies) {
  RecordName = std::move(name);
  FilePath = std::move(path);
  CurrentState = &UnloadedState;
  DependencyRecords = std::move(dependencies);
  ReleaseTime = -1.0f;
  // This count holds each dependency until Reset gives it back, and cancels a release already
  // scheduled for it. The record's own count is not raised here.
  for (auto& d : DependencyRecords) d->Retain();
}

// Clears the name too, so a caller that erases the record by name must do that first.
void BundleRecord::Reset() {
  for (auto& d : DependencyRecords) d->Release();
  CreateRequest.reset();
  DependencyRecords.clear();
  RecordName.clear();
  LoadedBundle.reset();
}

bool BundleRecord::TryRelease(float now) {
  // Stepping first lets an asynchronous load advance whatever the count is. A negative release
  // time means that none is set.
  CurrentState->Update();
  if (ReleaseTime >= 0.0f && now >= ReleaseTime) {
    Unload();
    return true;
  }
  return false;
}

// ---- cache ----

engine::EnumeratorPtr BundleCache::Init() { return InitRoutine().Share(); }

engine::Routine BundleCache::InitRoutine() {
  BundleClock = 0.0f;
  std::string packageRoot = settings_.packageRoot;
  if (packageRoot.empty()) {
    packageRoot = engine::Application::streamingAssetsPath() + "/" + kBundleFolder + "/" + kManifestBundleName;
  }
  std::string persistentRoot = settings_.persistentRoot;
  if (persistentRoot.empty()) {
    persistentRoot = engine::Application::persistentDataPath() + "/" + kBundleFolder + "/" + kManifestBundleName;
  }
  auto composite =
      std::make_unique<CompositeBundlePathProvider>(std::make_unique<StreamingBundlePathProvider>(packageRoot));
  std::vector<std::string> patched;
  // The list is fetched once here, so bundles patched later are picked up only by another Init.
  if (settings_.patchedBundles) patched = settings_.patchedBundles();
  composite->Add(
      std::make_unique<PatchedFilePathProvider>(patched, std::make_unique<PersistentBundlePathProvider>(persistentRoot)));
  PathProvider = std::move(composite);

  const std::string indexPath = PathProvider->GetPath(kIndexFileName);
  // The index is read in the frame after Init starts, as a request for it would complete.
  co_yield nullptr;

  std::vector<uint8_t> bytes;
  bool read = false;
  {
    std::ifstream in(indexPath, std::ios::binary);
    if (in) {
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      read = !in.bad();
    }
  }
  auto index = std::make_unique<BundleIndex>();
  std::string error = "the file cannot be read";
  if (!read || !index->Read(bytes, error)) {
    Log::Error("BundleCache: no bundle index, assets load from built-in resources (" + error + "): file://" + indexPath);
    // Only a file that was read but rejected counts as a refusal; one that could not be read is
    // just logged.
    if (read) Refusals::Record(Refusals::Kind::Bundle, kIndexFileName, error);
    co_return;
  }
  LoadedIndex = std::move(index);
  if (LoadedIndex->GetCount() > 0) LoadManifest();
}

bool BundleCache::LoadManifestBundle(std::shared_ptr<engine::AssetBundleManifest>& manifest) {
  const std::string path = PathProvider ? PathProvider->GetPath(kManifestBundleName) : std::string();
  if (path.empty()) {
    Log::Error(std::string("BundleCache: no path for the manifest bundle ") + kManifestBundleName);
    return false;
  }
  auto bundle = engine::AssetBundle::LoadFromFile(path);
  if (!bundle) {
    Log::Error("BundleCache: the manifest bundle " + path + " failed to load");
    Refusals::Record(Refusals::Kind::Bundle, kManifestBundleName, "cannot be read: " + path);
    return false;
  }
  engine::Ref<engine::Object> asset =
      bundle->LoadAsset(kManifestAssetName, engine::AssetBundleManifest::kTypeName);
  auto* found = dynamic_cast<engine::AssetBundleManifest*>(asset.get());
  if (!found) {
    Log::Error("BundleCache: the manifest bundle holds no readable manifest");
    Refusals::Record(Refusals::Kind::Bundle, kManifestBundleName, "holds no readable manifest");
    return false;
  }
  // A copy outlives the manifest bundle, which is unloaded without its objects.
  engine::AssetBundleManifest::Bundles bundles;
  for (const std::string& name : found->GetAllAssetBundles()) bundles.emplace_back(name, found->GetDirectDependencies(name));
  manifest = std::make_shared<engine::AssetBundleManifest>(std::move(bundles));
  bundle->Unload(false);
  engine::AssetBundle::UnloadDetachedAssets();
  return true;
}

bool BundleCache::LoadManifest() {
  std::shared_ptr<engine::AssetBundleManifest> manifest;
  if (!LoadManifestBundle(manifest)) return false;
  // The table is replaced only once the manifest has been read, so a failed reload keeps the
  // previous one. A bundle without dependencies still gets an entry with an empty list, because a
  // missing entry means that the bundle is not listed.
  DependencyTable = std::make_unique<std::unordered_map<std::string, std::vector<std::string>>>();
  for (const std::string& name : manifest->GetAllAssetBundles()) {
    (*DependencyTable)[name] = manifest->GetDirectDependencies(name);
  }
  return true;
}

// The result points into the table, so it must not be kept across LoadManifest or Clear.
const std::vector<std::string>* BundleCache::GetDependencies(const std::string& bundleName) const {
  if (!DependencyTable) return nullptr;
  auto it = DependencyTable->find(bundleName);
  return it == DependencyTable->end() ? nullptr : &it->second;
}

bool BundleCache::HasCycle(const std::string& bundleName) const {
  // Depth-first walk with the current path on a stack: a dependency already on it closes a cycle.
  std::vector<std::string> path;
  std::unordered_set<std::string> onPath, done;
  std::function<bool(const std::string&)> visit = [&](const std::string& name) {
    // For a -> b -> c -> a, the walk meets a again while a, b and c are on the path, and the
    // logged text ends in "a -> b -> c -> a".
    if (onPath.count(name)) {
      std::string text;
      for (const std::string& p : path) text += p + " -> ";
      Log::Error("BundleCache: refused the cyclic bundle dependency " + text + name);
      Refusals::Record(Refusals::Kind::Bundle, bundleName, "cyclic dependency " + text + name);
      return true;
    }
    // A finished bundle led to no cycle, so it is walked once. If a needs b and c, and both need
    // d, then d has left the path before c reaches it and is not taken for a cycle.
    if (done.count(name)) return false;
    onPath.insert(name);
    path.push_back(name);
    if (const auto* deps = GetDependencies(name)) {
      for (const std::string& d : *deps) {
        if (visit(d)) return true;
      }
    }
    path.pop_back();
    onPath.erase(name);
    done.insert(name);
    return false;
  };
  return visit(bundleName);
}

std::shared_ptr<BundleRecord> BundleCache::GetOrCreateRecord(const std::string& bundleName) {
  auto it = BundleRecords.find(bundleName);
  if (it != BundleRecords.end()) return it->second;
  if (!GetDependencies(bundleName)) {
    Log::Error("BundleCache: the bundle manifest does not list the bundle " + bundleName);
    return nullptr;
  }
  // This must come before CreateRecord, which calls back here for each dependency and enters a
  // record in the map only after them; a cycle would recurse without end.
  if (HasCycle(bundleName)) return nullptr;
  return CreateRecord(bundleName);
}

std::shared_ptr<BundleRecord> BundleCache::CreateRecord(const std::string& bundleName) {
  std::vector<std::shared_ptr<BundleRecord>> deps;
  if (const auto* names = GetDependencies(bundleName)) {
    for (const std::string& d : *names) {
      auto r = GetOrCreateRecord(d);
      // A dependency that cannot be built is left out, and the record is made without it.
      if (r) deps.push_back(std::move(r));
    }
  }
  std::string path = PathProvider ? PathProvider->GetPath(bundleName) : std::string();
  // On this exit the dependency records made above stay in the map without a count from this
  // bundle, since Init never ran. Update collects those that nobody else holds.
  if (path.empty()) {
    Log::Error("BundleCache: no file path for the bundle " + bundleName);
    return nullptr;
  }
  auto record = std::make_shared<BundleRecord>();
  record->Init(bundleName, std::move(path), std::move(deps));
  BundleRecords[bundleName] = record;
  return record;
}

std::shared_ptr<BundleRecord> BundleCache::AcquireBundle(const std::string& bundleName) {
  auto record = GetOrCreateRecord(bundleName);
  // A record left at count 0 is scheduled for release by the next Update, so a lasting holder
  // needs this reference.
  if (record) record->Retain();
  return record;
}

void BundleCache::ReleaseBundle(std::shared_ptr<BundleRecord>& record) {
  if (!record) return;
  auto it = BundleRecords.find(record->RecordName);
  if (it == BundleRecords.end()) {
    Log::Error("BundleCache: released a bundle record that is no longer in use: '" + record->RecordName + "'");
    return;
  }
  // Only the count drops here. The bundle stays loaded until Update has waited out the delay, so
  // acquiring it again in time needs no reload.
  it->second->Release();
  record.reset();
}

std::shared_ptr<BundleRecord> BundleCache::FindRecord(const std::string& bundleName) const {
  auto it = BundleRecords.find(bundleName);
  return it == BundleRecords.end() ? nullptr : it->second;
}

void BundleCache::Update() { Update(engine::Time::unscaledTime()); }

void BundleCache::Update(float now) {
  BundleClock = now;
  const float delay = ResourceSettings::GetInstance().ReleaseDelay;
  std::vector<std::shared_ptr<BundleRecord>> collected;
  for (auto& [name, record] : BundleRecords) {
    // The time is set once, so later passes do not push it back. With a delay of 5, a record found
    // unheld at 100 gets 105 and is unloaded by the first pass at 105 or later, unless Retain
    // resets the time to -1.
    if (record->RefCount <= 0 && record->ReleaseTime < 0.0f) record->ReleaseTime = BundleClock + delay;
    if (record->TryRelease(now)) collected.push_back(record);
  }
  // Erasing waits until the walk over the map has ended, as it would invalidate the iterator in
  // use. Dependency counts drop only here, after that walk, so a dependency gets its release time
  // in a later pass at the earliest.
  for (auto& record : collected) {
    BundleRecords.erase(record->RecordName);
    record->Reset();
  }
}

void BundleCache::Clear() {
  for (auto& [name, record] : BundleRecords) {
    // The bundle is unloaded directly, because the unloaded and loading states answer Unload with
    // an error.
    if (record->LoadedBundle) record->LoadedBundle->Unload(true);
    record->Reset();
  }
  // The configured settings are not cleared, so a following Init uses them again.
  BundleRecords.clear();
  DependencyTable.reset();
  LoadedIndex.reset();
  PathProvider.reset();
  BundleClock = 0.0f;
}

}  // namespace kestrel::app
