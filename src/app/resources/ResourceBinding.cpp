/*
 * Registers the resource layer's classes in a Lua environment. Scripts name asset types by string,
 * and TypeNamed turns each string into an AssetType before the call goes on to the manager or a
 * holder. Script callbacks are wrapped by Guarded on the way in, since they run later from a frame
 * pass, where no script caller is left to receive an error. Open runs the three registration
 * steps, with the asset objects ahead of the classes whose methods return them.
 */
#include "app/resources/ResourceBinding.h"

#include <string>
#include <utility>
#include <vector>

#include "app/resources/AssetType.h"
#include "app/resources/EngineAssets.h"
#include "app/resources/ResourceHolder.h"
#include "app/resources/ResourceManager.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ScriptableObject.h"
#include "app/resources/BattleAssets.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"

namespace kestrel::app {

namespace {

using script::binding::Class;
using ObjectRef = engine::Ref<engine::Object>;

/// A script callback run from a frame pass: its error is logged, never thrown into the pass.
template <class... A>
std::function<void(A...)> Guarded(std::function<void(A...)> fn, const char* what) {
  // An empty callback stays empty instead of becoming a wrapper, so code further down that tests
  // for a callback still sees that there is none.
  if (!fn) return {};
  // The label is kept as a bare pointer and read only when the callback fails, perhaps many frames
  // later, so it must outlive the wrapper. The callers here pass string literals, which do.
  return [fn = std::move(fn), what](A... a) {
    try {
      fn(a...);
    } catch (const std::exception& e) {
      Log::Error(std::string(what) + ": the script callback failed: " + e.what());
    }
  };
}

/// (path, type name) pairs as { {path, type}, ... }.
std::vector<std::vector<std::string>> Loaded(ResourceManager& rm) {
  // The manager fills pairs, but scripts get lists of two strings, so each pair is unpacked: ("a",
  // "TextAsset") becomes {"a", "TextAsset"}. The strings are moved, as the pairs are local and not
  // used again.
  std::vector<std::pair<std::string, std::string>> pairs;
  rm.CollectLoaded(pairs);
  std::vector<std::vector<std::string>> out;
  out.reserve(pairs.size());
  for (auto& [path, type] : pairs) out.push_back({std::move(path), std::move(type)});
  return out;
}

void OpenEngineAssets(lua_State* L) {
  // The objects' names (read and written) come with the engine's own classes.
  script::exports::OpenEngineExports(L);
  // Object is registered before the classes that name it as their base.
  Class<engine::Object>(L, "Object")
      .Method("GetInstanceID", [](const engine::Object& o) { return static_cast<int64_t>(o.GetInstanceID()); });
  Class<engine::GameObject, engine::Object>(L, "GameObject");
  Class<engine::TextAsset, engine::Object>(L, "TextAsset").Property("text", [](const engine::TextAsset& t) {
    return t.text();
  });
  Class<engine::ScriptableObject, engine::Object>(L, "ScriptableObject");
}

void OpenResourceManager(lua_State* L) {
  // LoadAsync is registered twice, with and without a progress callback; the shorter form leaves
  // progress out of the manager's call. The frame passes are exposed as well, so a script can
  // drive the manager itself; they are wrapped in lambdas, as are the calls that need a type
  // looked up.
  Class<ResourceManager>(L, "ResourceManager")
      .Static("GetInstance", [] { return &ResourceManager::GetInstance(); })
      .Method("Load",
              [](ResourceManager& rm, const std::string& path, const std::string& type) -> ObjectRef {
                return rm.Load(path, ResourceBinding::TypeNamed(type));
              })
      .Method("LoadAsync",
              [](ResourceManager& rm, const std::string& path, const std::string& type,
                 std::function<void(ObjectRef)> onLoaded, std::function<void(float)> onProgress) {
                rm.LoadAsync(path, ResourceBinding::TypeNamed(type), Guarded(std::move(onLoaded), "ResourceManager.LoadAsync"),
                             Guarded(std::move(onProgress), "ResourceManager.LoadAsync"));
              })
      .Method("LoadAsync",
              [](ResourceManager& rm, const std::string& path, const std::string& type,
                 std::function<void(ObjectRef)> onLoaded) {
                rm.LoadAsync(path, ResourceBinding::TypeNamed(type), Guarded(std::move(onLoaded), "ResourceManager.LoadAsync"));
              })
      .Method("Unload", [](ResourceManager& rm, const std::string& path,
                           const std::string& type) { rm.Unload(path, ResourceBinding::TypeNamed(type)); })
      .Method("ReleaseAll", &ResourceManager::ReleaseAll)
      .Method("Release", [](ResourceManager& rm) { rm.Release(); })
      .Method("EarlyUpdate", [](ResourceManager& rm) { rm.EarlyUpdate(); })
      .Method("Update", [](ResourceManager& rm) { rm.Update(); })
      .Method("LateUpdate", [](ResourceManager& rm) { rm.LateUpdate(); })
      .Method("FixedUpdate", [](ResourceManager& rm) { rm.FixedUpdate(); })
      .Method("GetCount", &ResourceManager::GetCount)
      .Method("CollectLoaded", &Loaded)
      .Method("GetTraceLoads", &ResourceManager::GetTraceLoads)
      .Method("SetTraceLoads", &ResourceManager::SetTraceLoads);
}

void OpenResourceHolder(lua_State* L) {
  // The handle has no callback method for scripts: they poll IsDone and then take GetAsset. A
  // finished handle may still give null, as a release completes waiting handles with nothing.
  Class<ResourceLoadHandle>(L, "ResourceLoadHandle")
      .Method("GetPath", &ResourceLoadHandle::GetPath)
      .Method("GetProgress", &ResourceLoadHandle::GetProgress)
      .Method("IsDone", &ResourceLoadHandle::IsDone)
      .Method("GetAsset", &ResourceLoadHandle::GetAsset);
  // An item made through this factory stands alone: no holder serves it, because Enqueue builds
  // its own item and queues that one. It is made as a shared_ptr because that is what Cancel
  // takes.
  Class<QueuedLoad>(L, "QueuedLoad")
      .Factory([](const std::string& path, const std::string& type, std::function<void(ObjectRef)> callback) {
        return std::make_shared<QueuedLoad>(path, ResourceBinding::TypeNamed(type),
                                            Guarded(std::move(callback), "QueuedLoad"));
      })
      .Property("QueuedPath", &QueuedLoad::QueuedPath)
      .Property("QueuedType", [](const QueuedLoad& q) { return q.QueuedType ? q.QueuedType->name() : std::string(); })
      .Property("QueuedActive", &QueuedLoad::QueuedActive);
  // A holder made by a script owns its references until ReleaseAll or until it is destroyed,
  // whichever comes first.
  Class<ResourceHolder>(L, "ResourceHolder")
      .Constructor<>()
      .Method("Count", &ResourceHolder::Count)
      .Method("Has", [](const ResourceHolder& h, const std::string& path,
                        const std::string& type) { return h.Has(path, ResourceBinding::TypeNamed(type)); })
      .Method("Get", [](ResourceHolder& h, const std::string& path, const std::string& type) -> ObjectRef {
        return h.Get(path, ResourceBinding::TypeNamed(type));
      })
      .Method("Record", [](ResourceHolder& h, const std::string& path, const std::string& type,
                           ObjectRef object) { h.Record(path, ResourceBinding::TypeNamed(type), object); })
      .Method("LoadAsync", [](ResourceHolder& h, const std::string& path,
                              const std::string& type) { return h.LoadAsync(path, ResourceBinding::TypeNamed(type)); })
      .Method("Enqueue",
              [](ResourceHolder& h, const std::string& path, const std::string& type,
                 std::function<void(ObjectRef)> callback) {
                // The wrapper logs a failing callback under this label, so the error does not
                // reach the holder's own handler in its queue coroutine.
                return h.Enqueue(path, ResourceBinding::TypeNamed(type), Guarded(std::move(callback), "ResourceHolder.Enqueue"));
              })
      .Method("Cancel", [](ResourceHolder& h, std::shared_ptr<QueuedLoad> item) { h.Cancel(item); })
      .Method("ReleaseAll", &ResourceHolder::ReleaseAll);
  // The functions are static because they all work on the one process-wide instance; a script
  // needs no object to call them.
  Class<SceneAssetHolder>(L, "SceneAssetHolder")
      .Static("Track",
              [](const std::string& path, const std::string& type, ObjectRef object) {
                SceneAssetHolder::GetInstance().Track(path, ResourceBinding::TypeNamed(type), object);
              })
      .Static("Load",
              [](const std::string& path, const std::string& type) -> ObjectRef {
                return SceneAssetHolder::GetInstance().Load(path, ResourceBinding::TypeNamed(type));
              })
      .Static("ReleaseAll", [] { SceneAssetHolder::GetInstance().ReleaseAll(); })
      .Static("GetCount", [] { return SceneAssetHolder::GetInstance().GetCount(); });
}

}  // namespace

// Turns a script's type string into an AssetType. The three built-in names are tested first, then
// the component registry, then the settings registry, so a name in both registries becomes a
// component type. The returned reference carries the kind, which decides how a holder stores the
// asset: component kinds as their game object, the rest as loaded.
const AssetType& ResourceBinding::TypeNamed(const std::string& name) {
  // Declared before a by-name lookup could make them plain types.
  if (name == "GameObject") return AssetType::GameObjectType();
  if (name == "ScriptableObject") return AssetType::ScriptableObjectType();
  if (name == "Component") return AssetType::Of<engine::Component>();
  if (engine::ComponentRegistry::Find(name)) {
    // The test captures nothing and finds its entry through type.name(), so the same code serves
    // each component name declared here.
    return AssetType::Declare(name, AssetType::Kind::Component,
                              [](const engine::Object* o, const AssetType& type) {
                                const engine::ComponentRegistry::Entry* e = engine::ComponentRegistry::Find(type.name());
                                auto* c = dynamic_cast<const engine::Component*>(o);
                                return e && c && e->isInstance(c);
                              });
  }
  if (engine::ScriptableObjectRegistry::Has(name)) {
    // This test accepts any ScriptableObject; the name serves to tell the types apart, not to
    // check the object's class.
    return AssetType::Declare(name, AssetType::Kind::ScriptableObject, [](const engine::Object* o, const AssetType&) {
      return dynamic_cast<const engine::ScriptableObject*>(o) != nullptr;
    });
  }
  // An unknown name is not refused here: it becomes a plain type, and a misspelt one shows only in
  // what the load gives.
  return AssetType::Named(name);
}

void ResourceBinding::Open(lua_State* L) {
  OpenEngineAssets(L);
  OpenResourceManager(L);
  OpenResourceHolder(L);
}

}  // namespace kestrel::app
