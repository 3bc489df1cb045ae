/*
 * Loads, unloads and tracks scenes for the current player. The build list and the event handlers
 * are shared by the whole process, while scene records, the active handle and queued loads live in
 * the player's scene table. A load first resolves its name or index and parses the scene into a
 * pending load. A direct load activates it at once; an asynchronous one waits in the queue until
 * the table's frame start. Scene values carry only a handle and look up their record on each
 * query.
 */
#include "engine/SceneManager.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/AssetBundle.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/SerializedAsset.h"
#include "engine/detail/SceneTable.h"

namespace kestrel::engine {

namespace {
constexpr const char* kPersistentSceneName = "DontDestroyOnLoad";

// A scene's build index is its position in the list of these entries.
struct BuildEntry {
  std::filesystem::path path;
  std::string name;
};

// Event handlers under tokens that start at 1. A null handler gets token 0, which Remove matches
// to nothing.
template <class H>
struct Handlers {
  std::vector<std::pair<int, H>> list;
  int next = 1;
  int Add(H h) {
    if (!h) return 0;
    list.emplace_back(next, std::move(h));
    return next++;
  }
  void Remove(int token) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.first == token; }), list.end());
  }
  template <class... A>
  void Raise(const A&... args) {
    // Because of the copy, a handler removed during the round is still called in it, and one added
    // waits for the next.
    auto copy = list;  // handlers may add or remove handlers
    for (auto& entry : copy) {
      try {
        entry.second(args...);
      } catch (const std::exception& e) {
        Debug::LogException(e);
      }
    }
  }
};

struct State {
  std::vector<BuildEntry> build;
  Handlers<SceneManager::LoadedHandler> loaded;
  Handlers<SceneManager::UnloadedHandler> unloaded;
  Handlers<SceneManager::ActiveChangedHandler> activeChanged;
};
// Never deleted, so handlers can still be removed by static objects destroyed at exit.
State& S() {
  static auto* s = new State();
  return *s;
}

detail::SceneTable& Table() { return Player::Current().sceneTable(); }
Scene Make(int handle) { return detail::SceneTable::MakeScene(handle); }

/// "Main.scene" -> "Main": the file name up to its first dot.
std::string SceneNameOf(const std::filesystem::path& p) {
  std::string file = p.filename().string();
  auto dot = file.find('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// Folds only the ASCII letters; other bytes, such as those of UTF-8 letters, must match exactly.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

/// An exact name or path first; else a name that differs only in case (callers
/// may pass lower-cased names).
int FindBuildIndex(std::string_view nameOrPath) {
  const auto& build = S().build;
  // Exact matches across the whole list come before any looser match, so an entry differing only
  // in case cannot hide an exact one further down. Among equals the first entry wins.
  for (size_t i = 0; i < build.size(); ++i) {
    if (build[i].name == nameOrPath || build[i].path.generic_string() == nameOrPath) return static_cast<int>(i);
  }
  for (size_t i = 0; i < build.size(); ++i) {
    if (SameNoCase(build[i].name, nameOrPath)) return static_cast<int>(i);
  }
  // A partial path without the extension ("Maps/depot/depot") names the scene
  // whose path ends with it at a folder boundary.
  if (nameOrPath.find('/') != std::string_view::npos) {
    for (size_t i = 0; i < build.size(); ++i) {
      std::filesystem::path stemPath = build[i].path;
      stemPath.replace_extension();
      const std::string full = stemPath.generic_string();
      // Keeps `at` at 1 or more, so full[at - 1] below is in range.
      if (full.size() <= nameOrPath.size()) continue;
      const size_t at = full.size() - nameOrPath.size();
      // For "Data/Maps/depot/depot" (21 characters) and "maps/depot/depot" (16), `at` is 5 and
      // full[4] is '/', so it matches. "epot/depot" would start inside a folder name and is
      // refused.
      if (full[at - 1] == '/' && SameNoCase(std::string_view(full).substr(at), nameOrPath)) return static_cast<int>(i);
    }
  }
  return -1;
}

// Raises the change event only for a real change, and after the new handle is stored, so handlers
// already see the new active scene.
void SetActive(detail::SceneTable& t, int handle) {
  if (t.active == handle) return;
  // A previous scene that has already been unloaded is reported as the invalid scene 0, as happens
  // when a single load replaces it.
  Scene previous = Make(t.Find(t.active) ? t.active : 0);
  t.active = handle;
  S().activeChanged.Raise(previous, Make(handle));
}

void DestroyRoots(int handle) {
  // Selects by the scene handle of the roots; the null check passes over a root that was destroyed
  // along with an earlier one.
  for (const Ref<GameObject>& root : Player::Current().GetRootGameObjects()) {
    if (root && root->scene().handle() == handle) Object::DestroyImmediate(root);
  }
}

/// Destroys the scene's objects, forgets it and raises sceneUnloaded.
void Unload(detail::SceneTable& t, int handle) {
  // A handler of an earlier unload may have removed this scene already; then there is nothing to
  // do and no second event.
  if (!t.Find(handle)) return;
  DestroyRoots(handle);
  t.Remove(handle);
  // The record is gone by now, so handlers can compare the scene's handle but get an empty name
  // and path from it.
  S().unloaded.Raise(Make(handle));
}

/// Unloads what a single load replaces, builds the scene, then raises sceneLoaded.
Scene Activate(const detail::PendingSceneLoad& load) {
  detail::SceneTable& t = Table();
  // Fetched before the loop because the first call adds a record, which must not happen while the
  // records are walked.
  int persistent = t.Persistent();
  if (!load.additive) {
    // The handles are copied first, since Unload erases from the records. The persistent scene
    // survives a single load.
    std::vector<int> old;
    for (const auto& r : t.records) {
      if (r.handle != persistent) old.push_back(r.handle);
    }
    for (int h : old) Unload(t, h);
  }
  detail::SceneRecord& rec = t.Add(load.name, load.path, load.buildIndex);
  rec.loaded = true;
  // Only the handle is used from here on: event handlers and instantiated objects may load scenes
  // and change the records behind `rec`.
  int handle = rec.handle;
  // Made active before its objects exist, so the active scene is already the new one while they
  // are built. An additive load leaves the active scene alone.
  if (!load.additive) SetActive(t, handle);
  // The earlier value is put back afterwards, which keeps it right when one activation runs inside
  // another.
  int outer = t.building_;
  t.building_ = handle;
  load.asset->Instantiate();
  t.building_ = outer;
  Scene scene = Make(handle);
  S().loaded.Raise(scene, load.additive ? LoadSceneMode::Additive : LoadSceneMode::Single);
  return scene;
}

int ResolveName(std::string_view name) {
  int index = FindBuildIndex(name);
  if (index < 0) {
    Debug::LogError("Scene '" + std::string(name) +
                    "' couldn't be loaded because it has not been added to the build list.");
  }
  return index;
}

// Valid indices run from 0 to the list size less one. With 3 scenes, 3 is logged and gives -1,
// which Prepare turns into a failed load.
int ResolveIndex(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(S().build.size())) {
    Debug::LogError("Cannot load the scene of build index " + std::to_string(buildIndex) + ": the build list has " +
                    std::to_string(S().build.size()) + " scenes.");
    return -1;
  }
  return buildIndex;
}

/// Reads the scene file of a build index; false (logged) when it cannot be used.
bool Prepare(int index, LoadSceneMode mode, detail::PendingSceneLoad& load) {
  // A negative index comes from a failed lookup that has already been logged, so nothing more is
  // said here.
  if (index < 0) return false;
  const BuildEntry& e = S().build[index];
  // The file is read and checked before any scene is unloaded, so a failed load leaves the current
  // scenes as they were.
  auto asset = SerializedAsset::ReadFile(e.path);
  if (!asset) {
    Debug::LogError("Scene '" + e.name + "' couldn't be loaded.");
    return false;
  }
  if (asset->kind() != SerializedAsset::Kind::Scene) {
    Debug::LogError("Scene '" + e.name + "' couldn't be loaded: " + e.path.string() + " is not a scene file.");
    return false;
  }
  load.asset = std::move(asset);
  load.name = e.name;
  load.path = e.path.generic_string();
  load.buildIndex = index;
  load.additive = mode == LoadSceneMode::Additive;
  return true;
}

/// A scene that is not in the build list but stored in a loaded asset bundle
/// under its asset name; false, logged, when the stored bytes are no scene.
bool PrepareFromBundle(std::string_view name, const std::vector<uint8_t>& bytes, const std::string& bundle,
                       LoadSceneMode mode, detail::PendingSceneLoad& load) {
  std::string source = "bundle " + bundle + ", scene " + std::string(name);
  auto asset = SerializedAsset::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), source);
  if (!asset || asset->kind() != SerializedAsset::Kind::Scene) {
    Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded from " + source + ".");
    return false;
  }
  load.asset = std::move(asset);
  // The asset name stays whole as the path, and the short name is cut from it: "Maps/Main.scene"
  // gives "Main". The index -1 marks a scene outside the build list.
  load.name = SceneNameOf(std::filesystem::path(std::string(name)));
  load.path = std::string(name);
  load.buildIndex = -1;
  load.additive = mode == LoadSceneMode::Additive;
  return true;
}

/// By name: the build list first, then the scenes of loaded bundles.
bool PrepareByName(std::string_view name, LoadSceneMode mode, detail::PendingSceneLoad& load) {
  int index = FindBuildIndex(name);
  if (index >= 0) return Prepare(index, mode, load);
  std::vector<uint8_t> bytes;
  std::string bundle;
  if (!name.empty() && AssetBundle::FindLoadedScene(name, bytes, &bundle)) {
    return PrepareFromBundle(name, bytes, bundle, mode, load);
  }
  // The index is negative here, so ResolveName only logs the missing scene and Prepare returns
  // false.
  return Prepare(ResolveName(name), mode, load);
}

Scene LoadNow(const detail::PendingSceneLoad& load) { return Activate(load); }

// Queues a load that is already parsed; the scenes in place stay until OnFrameStart activates it.
std::shared_ptr<AsyncOperation> LoadLater(detail::PendingSceneLoad load) {
  load.operation = std::make_shared<AsyncOperation>();
  load.operation->SetProgress(0.9f);  // read; activation is what remains
  // Kept apart because `load`, with its own pointer to the operation, is moved into the queue.
  std::shared_ptr<AsyncOperation> op = load.operation;
  Table().pending.push_back(std::move(load));
  return op;
}

Scene LoadNow(int index, LoadSceneMode mode) {
  detail::PendingSceneLoad load;
  // Failure gives a default Scene, whose handle 0 is never valid.
  if (!Prepare(index, mode, load)) return Scene();
  return LoadNow(load);
}

std::shared_ptr<AsyncOperation> LoadLater(int index, LoadSceneMode mode) {
  detail::PendingSceneLoad load;
  if (!Prepare(index, mode, load)) return nullptr;
  return LoadLater(std::move(load));
}
}  // namespace

// ---- build list ----

void SceneManager::SetBuildScenes(std::vector<std::filesystem::path> scenePaths) {
  // Replaces the whole list. Scenes already loaded or queued keep the index they were given from
  // the old one.
  auto& build = S().build;
  build.clear();
  for (auto& p : scenePaths) build.push_back({p, SceneNameOf(p)});
}

bool SceneManager::LoadBuildList(const std::filesystem::path& listFile) {
  std::ifstream in(listFile, std::ios::binary);
  if (!in) {
    Debug::LogError("Cannot open the scene list " + listFile.string() + ".");
    return false;
  }
  // Paths are collected here first, so a bad entry anywhere leaves the previous build list
  // untouched.
  std::vector<std::filesystem::path> paths;
  try {
    nlohmann::json doc = nlohmann::json::parse(in);
    const auto& scenes = doc.at("scenes");
    if (!scenes.is_array()) throw std::runtime_error("\"scenes\" must be an array");
    for (const auto& s : scenes) {
      std::filesystem::path rel(s.get<std::string>());
      if (rel.empty() || rel.is_absolute()) throw std::runtime_error("scene paths must be relative");
      // Entries are relative to the list's own folder: "Maps/a.scene" in "Data/scenes.json"
      // becomes "Data/Maps/a.scene".
      paths.push_back(listFile.parent_path() / rel);
    }
  } catch (const std::exception& e) {
    Debug::LogError("Cannot read the scene list " + listFile.string() + ": " + e.what());
    return false;
  }
  SetBuildScenes(std::move(paths));
  return true;
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(S().build.size()); }
int SceneManager::GetBuildIndex(std::string_view nameOrPath) { return FindBuildIndex(nameOrPath); }

// ---- loading ----

Scene SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  detail::PendingSceneLoad load;
  if (!PrepareByName(name, mode, load)) return Scene();
  return LoadNow(load);
}
Scene SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) { return LoadNow(ResolveIndex(buildIndex), mode); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  detail::PendingSceneLoad load;
  if (!PrepareByName(name, mode, load)) return nullptr;
  return LoadLater(std::move(load));
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  return LoadLater(ResolveIndex(buildIndex), mode);
}

// Despite the name, the scene is gone when this returns, and the operation comes back already
// completed.
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
  detail::SceneTable& t = Table();
  int persistent = t.Persistent();
  if (!scene.IsValid() || scene.handle() == persistent) {
    Debug::LogError("Cannot unload a scene that is not loaded.");
    return nullptr;
  }
  // At least one scene besides the persistent one must remain, so that another can take over as
  // active.
  if (sceneCount() <= 1) {
    Debug::LogError("Unloading the last loaded scene '" + scene.name() + "' is not supported.");
    return nullptr;
  }
  Unload(t, scene.handle());
  // If the active scene was the one removed, the earliest added of the remaining loaded scenes
  // takes its place.
  if (!t.Find(t.active)) {
    for (const auto& r : t.records) {
      if (r.handle != persistent && r.loaded) {
        SetActive(t, r.handle);
        // Leaving at once matters: handlers of the change may load or unload scenes and alter the
        // records being walked.
        break;
      }
    }
  }
  auto op = std::make_shared<AsyncOperation>();
  op->Complete();
  return op;
}

Scene SceneManager::CreateScene(std::string_view name) {
  // The name must be unused by any other known scene, as GetSceneByName returns just the first
  // match.
  if (name.empty() || GetSceneByName(name).IsValid()) {
    Debug::LogError("Cannot create a scene named '" + std::string(name) + "': the name is empty or taken.");
    return Scene();
  }
  detail::SceneRecord& r = Table().Add(std::string(name), "", -1);
  r.loaded = true;
  return Make(r.handle);
}

// ---- queries ----

Scene SceneManager::GetActiveScene() { return Make(Table().Active()); }

bool SceneManager::SetActiveScene(Scene scene) {
  detail::SceneTable& t = Table();
  // The persistent scene can never become the active one.
  if (!scene.isLoaded() || scene.handle() == t.Persistent()) {
    Debug::LogError("SetActiveScene: the scene is not loaded.");
    return false;
  }
  SetActive(t, scene.handle());
  return true;
}

int SceneManager::sceneCount() {
  detail::SceneTable& t = Table();
  int persistent = t.Persistent();
  // Called for its effect: it adds the untitled scene when none is active. Like Persistent, it may
  // add a record and so has to run before the loop.
  t.Active();
  int n = 0;
  for (const auto& r : t.records) {
    if (r.handle != persistent && r.loaded) ++n;
  }
  return n;
}

// Indices count only loaded scenes other than the persistent one, in the order they were added,
// matching sceneCount.
Scene SceneManager::GetSceneAt(int index) {
  detail::SceneTable& t = Table();
  int persistent = t.Persistent();
  t.Active();
  int n = 0;
  for (const auto& r : t.records) {
    if (r.handle == persistent || !r.loaded) continue;
    if (n++ == index) return Make(r.handle);
  }
  Debug::LogError("GetSceneAt: index " + std::to_string(index) + " is out of range.");
  return Scene();
}

Scene SceneManager::GetSceneByName(std::string_view name) {
  detail::SceneTable& t = Table();
  int persistent = t.Persistent();
  for (const auto& r : t.records) {
    if (r.handle != persistent && r.name == name) return Make(r.handle);
  }
  return Scene();
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex) {
  // Created, untitled, persistent and bundle scenes all carry -1, so a negative index would match
  // one of them by chance.
  if (buildIndex < 0) return Scene();
  for (const auto& r : Table().records) {
    if (r.buildIndex == buildIndex) return Make(r.handle);
  }
  return Scene();
}

Scene SceneManager::GetPersistentScene() { return Make(Table().Persistent()); }

void SceneManager::MoveGameObjectToScene(Ref<GameObject> gameObject, Scene scene) {
  GameObject* go = gameObject.get();
  if (!go) {
    Debug::LogError("MoveGameObjectToScene: the game object is null.");
    return;
  }
  if (go->transform()->parent()) {
    Debug::LogError("MoveGameObjectToScene: only root objects can be moved; '" + go->name() + "' has a parent.", go);
    return;
  }
  if (!scene.isLoaded()) {
    Debug::LogError("MoveGameObjectToScene: the target scene is not loaded.", go);
    return;
  }
  detail::SceneTable& t = Table();
  // Both fields change together, so an object moved into the persistent scene is marked persistent
  // and one moved out loses the mark.
  go->sceneHandle_ = scene.handle();
  go->persistent_ = scene.handle() == t.Persistent();
}

// ---- events ----

int SceneManager::AddSceneLoaded(LoadedHandler handler) { return S().loaded.Add(std::move(handler)); }
void SceneManager::RemoveSceneLoaded(int token) { S().loaded.Remove(token); }
int SceneManager::AddSceneUnloaded(UnloadedHandler handler) { return S().unloaded.Add(std::move(handler)); }
void SceneManager::RemoveSceneUnloaded(int token) { S().unloaded.Remove(token); }
int SceneManager::AddActiveSceneChanged(ActiveChangedHandler handler) {
  return S().activeChanged.Add(std::move(handler));
}
void SceneManager::RemoveActiveSceneChanged(int token) { S().activeChanged.Remove(token); }

// ---- Scene ----

namespace {
// Without a current player there is no table to ask; null makes the Scene queries give their
// neutral values.
detail::SceneRecord* Record(int handle) { return Player::HasCurrent() ? Table().Find(handle) : nullptr; }
}  // namespace

bool Scene::IsValid() const { return handle_ != 0 && Record(handle_) != nullptr; }
bool Scene::isLoaded() const {
  auto* r = Record(handle_);
  return r && r->loaded;
}
std::string Scene::name() const {
  auto* r = Record(handle_);
  return r ? r->name : std::string();
}
std::string Scene::path() const {
  auto* r = Record(handle_);
  return r ? r->path : std::string();
}
int Scene::buildIndex() const {
  auto* r = Record(handle_);
  return r ? r->buildIndex : -1;
}
// Filters all the player's roots by handle on every call, and rootCount builds this same list, so
// keep the result instead of asking repeatedly in a loop.
std::vector<Ref<GameObject>> Scene::GetRootGameObjects() const {
  std::vector<Ref<GameObject>> out;
  if (!IsValid()) return out;
  for (const Ref<GameObject>& root : Player::Current().GetRootGameObjects()) {
    if (root && root->scene().handle_ == handle_) out.push_back(root);
  }
  return out;
}
int Scene::rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

// ---- SceneTable ----

namespace detail {

SceneTable::SceneTable() = default;
SceneTable::~SceneTable() = default;

// The result points into `records`; use it before anything adds or removes a scene. Handle 0 means
// no scene.
SceneRecord* SceneTable::Find(int handle) {
  if (handle == 0) return nullptr;
  for (auto& r : records) {
    if (r.handle == handle) return &r;
  }
  return nullptr;
}

// Never fails: a missing or unloaded active scene is replaced by a new untitled one. No change
// event is raised for that.
int SceneTable::Active() {
  if (!Find(active)) {
    // Objects made before any load live in an untitled scene.
    SceneRecord& r = Add("", "", -1);
    r.loaded = true;
    active = r.handle;
  }
  return active;
}

// Made on first use and remembered by handle, so code that walks the records can tell it from
// ordinary scenes.
int SceneTable::Persistent() {
  if (persistent_ == 0) {
    SceneRecord& r = Add(kPersistentSceneName, "", -1);
    r.loaded = true;
    persistent_ = r.handle;
  }
  return persistent_;
}

SceneRecord& SceneTable::Add(std::string name, std::string path, int buildIndex) {
  SceneRecord r;
  // Handles only count up and are not reused, so an old Scene value cannot come to mean a later
  // scene.
  r.handle = nextHandle_++;
  r.name = std::move(name);
  r.path = std::move(path);
  r.buildIndex = buildIndex;
  records.push_back(std::move(r));
  return records.back();
}

void SceneTable::Remove(int handle) {
  records.erase(std::remove_if(records.begin(), records.end(), [&](const SceneRecord& r) { return r.handle == handle; }),
                records.end());
}

// Runs deferred work first, then activates queued loads, so resource requests due this frame
// complete before new scenes are built.
void SceneTable::OnFrameStart() {
  if (!deferred_.empty()) {
    // Moved out before running, so work that defers more work has it run on the next frame, not in
    // this loop.
    auto work = std::move(deferred_);
    deferred_.clear();
    for (auto& w : work) w();
  }
  // Loads activate in request order; one held back by allowSceneActivation holds the rest.
  while (!pending.empty()) {
    if (!pending.front().operation->allowSceneActivation()) break;
    // Taken off the queue before activation, because handlers may queue further loads. Those are
    // picked up by this same loop if nothing holds them back.
    PendingSceneLoad load = std::move(pending.front());
    pending.erase(pending.begin());
    Activate(load);
    // The operation completes after the scene is built and its loaded event raised, so its own
    // handlers find the scene in place.
    load.operation->SetProgress(1.0f);
    load.operation->Complete();
  }
}

}  // namespace detail

}  // namespace kestrel::engine
