/*
 * Turns asset names into cached engine objects read from files below the resources folder. A load
 * checks the name, lists the files with that stem and takes them from the cache or parses them by
 * extension. The cache owns the objects and callers get only handles, so dropping a cache entry
 * frees the asset. Asynchronous loads do the same work inside the call and defer only their
 * completion. Holds counted by instance id, together with what live components refer to, decide
 * what the sweep for unused assets keeps.
 */
#include "engine/ui/SpriteFile.h"
#include "engine/Resources.h"

#include <atomic>
#include <exception>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Media.h"
#include "engine/Player.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMesh.h"
#include "engine/physics/Collider.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedAsset.h"
#include "engine/detail/SceneTable.h"

namespace kestrel::engine {

namespace {
namespace fs = std::filesystem;

struct Cache {
  fs::path root;
  bool rootSet = false;
  // Keyed by the file found, so two names of one file share the object.
  std::map<std::string, std::unique_ptr<Object>> assets;
};
// Never deleted, so the cache still exists while other static objects are destroyed at exit.
Cache& C() {
  static auto* c = new Cache();
  return *c;
}

/// The unload step of a settings asset; one that raises is logged.
void Disable(Object& asset) {
  // Other asset types have no unload step and pass through untouched.
  auto* settings = dynamic_cast<ScriptableObject*>(&asset);
  if (!settings) return;
  try {
    settings->OnDisable();
  } catch (const std::exception& e) {
    Debug::LogError("Resources: unloading '" + asset.name() + "' failed: " + e.what());
  }
}

std::unordered_map<std::string, Resources::Reader>& Readers() {
  static auto* readers = new std::unordered_map<std::string, Resources::Reader>();
  return *readers;
}

/// The asset name's folders and stem, or false when the name leaves the folder.
bool SplitName(std::string_view path, fs::path& folder, std::string& stem) {
  std::string p(path);
  while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.erase(p.begin());
  while (!p.empty() && (p.back() == ' ' || p.back() == '\t')) p.pop_back();
  // Backslashes become '/' first, so "settings\ClientSettings" gives the folder "settings" and the
  // stem "ClientSettings".
  for (char& ch : p) {
    if (ch == '\\') ch = '/';
  }
  if (p.empty() || p.front() == '/') return false;
  fs::path rel(p);
  for (const auto& part : rel) {
    // A trailing slash shows up as an empty last part and is refused here too. The outputs are
    // written only after every part has passed.
    if (part == ".." || part == "." || part.empty()) return false;
  }
  folder = rel.parent_path();
  stem = rel.filename().string();
  return !stem.empty();
}

// Cuts at the last dot: "notes.en.txt" gives "notes.en", while ".hidden" stays whole because its
// only dot comes first.
std::string StemOf(const fs::path& file) {
  std::string name = file.filename().string();
  auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Picks the parser by the extension, dot included and case-sensitive. Null means the file gave no
// asset; Load then tries the next candidate.
std::unique_ptr<Object> Read(const fs::path& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Debug::LogError("Resources: cannot open " + file.string() + ".");
    return nullptr;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  std::string bytes = buf.str();
  std::string ext = file.extension().string();
  if (ext == ".prefab") {
    auto asset = SerializedAsset::Parse(bytes, file.string());
    if (!asset) return nullptr;
    if (asset->kind() != SerializedAsset::Kind::Prefab) {
      Debug::LogError("Resources: " + file.string() + " is not a prefab.");
      return nullptr;
    }
    return asset->CreatePrefab();
  }
  if (ext == ".asset") {
    auto asset = SerializedAsset::Parse(bytes, file.string());
    if (!asset) return nullptr;
    std::unique_ptr<ScriptableObject> o = asset->CreateSettings();
    // A name stored in the asset wins; the file's stem only fills an empty one.
    if (o && o->name().empty()) o->SetName(name);
    return o;
  }
  if (ext == ".mat") return Material::Parse(bytes, name);
  if (ext == ".mesh") return Mesh::Parse(bytes, name);
  if (ext == SpriteFile::kFileExtension) return SpriteFile::Parse(bytes, name);
  // Registered readers come after the types above and before ".video", so a reader can replace the
  // video parser but not the earlier ones.
  if (auto reader = Readers().find(ext); reader != Readers().end()) return reader->second(bytes, name);
  if (ext == ".video") return VideoClip::Parse(bytes, name);
  return std::make_unique<TextAsset>(name, std::move(bytes));
}

/// Candidates in the folder whose name without extension is `stem`, sorted.
std::vector<fs::path> Candidates(const fs::path& folder, const std::string& stem) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return out;
  // The error code overloads keep a folder that cannot be listed from throwing; an error midway
  // ends the loop with what was found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && StemOf(it->path()) == stem) out.push_back(it->path());
  }
  // Directory order is unspecified. Sorting makes Load try "x.mat" before "x.prefab" on every run.
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

void Resources::RegisterReader(std::string extension, Reader reader) {
  if (reader) {
    Readers()[std::move(extension)] = std::move(reader);
  } else {
    Readers().erase(extension);
  }
}

namespace {
std::atomic<int> generation{0};
}  // namespace

// Relaxed order is enough for a plain change counter; it does not publish any other data to
// another thread.
int Resources::Generation() { return generation.load(std::memory_order_relaxed); }

void Resources::SetRoot(fs::path folder) {
  // The cache is emptied before the root moves, since its keys contain the old root. This also
  // raises the generation.
  UnloadAll();
  C().root = std::move(folder);
  C().rootSet = true;
}

fs::path Resources::Root() {
  if (!C().rootSet) return fs::path(Application::dataPath()) / "Resources";
  return C().root;
}

Ref<Object> Resources::Load(std::string_view path, TypeTest test) {
  fs::path folder;
  std::string stem;
  if (!SplitName(path, folder, stem)) {
    Debug::LogError("Resources: '" + std::string(path) + "' is not a resource name below the resources folder.");
    return nullptr;
  }
  // Several files can share a stem, such as "hero.mat" and "hero.prefab". The first one that reads
  // and passes the test is returned; one that fails to read is not cached, so a later call tries
  // it again.
  for (const fs::path& file : Candidates(Root() / folder, stem)) {
    std::string key = file.lexically_normal().generic_string();
    auto it = C().assets.find(key);
    if (it == C().assets.end()) {
      // A file that names its own path (a settings asset beside the prefab it points to) would read
      // itself again without end: while it is read, the lookup passes it by.
      thread_local std::set<std::string> reading;
      if (!reading.insert(key).second) continue;
      // Erases the key on every way out of this block, including a failed read or an exception; a
      // key left behind would hide the file from later loads on this thread.
      struct Done {
        std::set<std::string>& set;
        const std::string& key;
        ~Done() { set.erase(key); }
      } done{reading, key};
      std::unique_ptr<Object> o = Read(file, stem);
      if (!o) continue;
      it = C().assets.emplace(key, std::move(o)).first;
    }
    // An object of the wrong type stays cached, so a later load with another test finds it without
    // reading the file again.
    if (!test || test(it->second.get())) return Ref<Object>(it->second.get());
  }
  return nullptr;
}

void ResourceRequest::Cancel() {
  if (isDone()) return;
  cancelled_ = true;
  asset_ = nullptr;
  // Handlers are dropped before completing, so that Complete has none left to call.
  DropCompletedHandlers();
  Complete();
}

void ResourceRequest::Finish(Ref<Object> asset) {
  if (isDone()) return;
  asset_ = asset;
  if (!asset_) error_ = "no asset at '" + path_ + "'";
  Complete();
}

// The deferred work shares ownership of the request, so it stays alive even if the caller lets go
// of it. If it is cancelled in the meantime, Finish finds it done and does nothing.
void ResourceRequest::FinishNextFrame(const std::shared_ptr<ResourceRequest>& request, Ref<Object> asset) {
  if (!request || request->isDone()) return;
  request->SetProgress(0.9f);
  // As background loads are: at the start of the next frame.
  Player::Current().sceneTable().Defer([request, asset] { request->Finish(asset); });
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path, TypeTest test) {
  auto request = std::make_shared<ResourceRequest>(std::string(path));
  // The file is read right here, so a large asset costs its time in this call and not on the next
  // frame.
  ResourceRequest::FinishNextFrame(request, Load(path, test));
  return request;
}

void Resources::UnloadAsset(Ref<Object> asset) {
  Object* o = asset.get();
  if (!o) return;
  for (auto it = C().assets.begin(); it != C().assets.end(); ++it) {
    if (it->second.get() == o) {
      // Taken out of the map before OnDisable runs, so code called from there no longer finds the
      // asset in the cache. The object itself is freed on return.
      std::unique_ptr<Object> dropped = std::move(it->second);
      C().assets.erase(it);
      Disable(*dropped);
      return;
    }
  }
  Debug::LogError("Resources: UnloadAsset is only for loaded assets; '" + o->name() + "' is not one.");
}

void Resources::UnloadAll() {
  generation.fetch_add(1, std::memory_order_relaxed);
  std::map<std::string, std::unique_ptr<Object>> dropped;
  // Swapping first lets OnDisable load resources into the new, empty cache without disturbing this
  // loop. The old assets are freed together after the last OnDisable.
  dropped.swap(C().assets);
  for (auto& [path, asset] : dropped)
    if (asset) Disable(*asset);
}

namespace {
std::atomic<int> unloadUnusedRequests{0};
/// Holds by instance id (an id is never given to a second object).
std::unordered_map<int, int>& Holds() {
  static auto* holds = new std::unordered_map<int, int>();
  return *holds;
}
}  // namespace

// Moves this holder's count from the old id to the new one; id 0 means no asset. The id is kept
// beside the handle so the count can still be released after the asset is gone. With two holders
// of id 7 the count is 2; the entry goes when the second lets go.
void AssetHold::Set(Ref<Object> asset) {
  Object* next = asset.get();
  const int nextId = next ? next->GetInstanceID() : 0;
  if (nextId == id_) {
    asset_ = asset;
    return;
  }
  if (nextId != 0) ++Holds()[nextId];
  if (id_ != 0) {
    auto it = Holds().find(id_);
    if (it != Holds().end() && --it->second <= 0) Holds().erase(it);
  }
  asset_ = asset;
  id_ = nextId;
}

// Marks the ids in use, then sweeps the cache and the detached bundle assets with the same test.
// Marks are complete before anything is freed, so a material used only by a prefab freed in this
// pass survives until a later one. Text assets are not reached through components and need an
// AssetHold.
int Resources::UnloadUnusedAssets() {
  ++unloadUnusedRequests;
  std::unordered_set<int> used;
  for (const auto& [id, count] : Holds()) used.insert(id);
  // Components of the scenes and of the loaded prefab assets (an asset's materials stay with it).
  auto all = [](GameObject::TypeTest test) {
    std::vector<Component*> out = GameObject::CollectInPrefabAssets(test);
    if (Player::HasCurrent()) {
      for (Component* c : Player::Current().FindComponents(test, true)) out.push_back(c);
    }
    return out;
  };
  auto use = [&used](const Object* o) {
    if (o) used.insert(o->GetInstanceID());
  };
  for (Component* c : all(&GameObject::IsA<Renderer>)) {
    for (const Ref<Material>& m : static_cast<Renderer*>(c)->sharedMaterials()) use(m.get());
  }
  for (Component* c : all(&GameObject::IsA<MeshFilter>)) use(static_cast<MeshFilter*>(c)->sharedMesh.get());
  for (Component* c : all(&GameObject::IsA<MeshRenderer>)) {
    use(static_cast<MeshRenderer*>(c)->additionalVertexStreams.get());
  }
  for (Component* c : all(&GameObject::IsA<SkinnedMeshRenderer>)) {
    use(static_cast<SkinnedMeshRenderer*>(c)->sharedMesh.get());
  }
  for (Component* c : all(&GameObject::IsA<MeshCollider>)) use(static_cast<MeshCollider*>(c)->sharedMesh().get());
  for (Component* c : all(&GameObject::IsA<VideoPlayer>)) use(static_cast<VideoPlayer*>(c)->clip().get());
  auto unused = [&used](const Object& o) {
    // Settings assets never count as unused, so the sweep below has no OnDisable to call.
    return dynamic_cast<const ScriptableObject*>(&o) == nullptr && used.count(o.GetInstanceID()) == 0;
  };
  int freed = 0;
  for (auto it = C().assets.begin(); it != C().assets.end();) {
    if (it->second && unused(*it->second)) {
      it = C().assets.erase(it);
      ++freed;
    } else {
      ++it;
    }
  }
  freed += AssetBundle::UnloadDetachedAssets(unused);
  return freed;
}

int Resources::UnloadUnusedRequests() { return unloadUnusedRequests; }

}  // namespace kestrel::engine
