/*
 * Answers the session layer's asset requests from resource holders. Each request names its type by
 * type_info, which AssetTypeFor turns into an AssetType with a matching instance test; the pair of
 * path and type then goes to a ResourceHolder that keeps the reference. The source has one holder
 * for all its loads, and CreateHolder hands out ledgers that have their own. Asynchronous results
 * reach the caller after the call has returned, even when the asset was already held.
 */
#include "app/resources/ResourceAssetSource.h"

#include <typeindex>

#include "app/resources/ResourceHolder.h"
#include "engine/AnimatorController.h"
#include "engine/Resources.h"
#include "engine/ScriptableObject.h"
#include "engine/SettingsBases.h"
#include "engine/TaskQueue.h"

namespace kestrel::app {

namespace {
// The entry is looked up by the type's name on each test, so this one function serves every
// registered component type. An entry without an instance test matches nothing.
bool IsRegisteredComponent(const engine::Object* o, const AssetType& type) {
  auto* c = dynamic_cast<const engine::Component*>(o);
  const engine::ComponentRegistry::Entry* e = engine::ComponentRegistry::Find(type.name());
  return c && e && e->isInstance && e->isInstance(c);
}

// Either name will do: the asset type the object carries or its class's type name.
bool IsSettingsOfType(const engine::Object* o, const AssetType& type) {
  auto* s = dynamic_cast<const engine::ScriptableObject*>(o);
  return s && (s->assetType() == type.name() || s->TypeName() == type.name());
}

// Unlike the test above, this accepts derived settings: the base's registered test decides, not a
// comparison of names.
bool IsSettingsOfBase(const engine::Object* o, const AssetType& type) {
  auto* s = dynamic_cast<const engine::ScriptableObject*>(o);
  engine::SettingsBases::Test test = engine::SettingsBases::Find(type.name());
  return s && test && test(s);
}
// Controllers load as their concrete class (a controller file gives an AnimatorController).
bool IsAnyObject(const engine::Object* o, const AssetType&) { return o != nullptr; }

bool IsController(const engine::Object* o, const AssetType&) {
  return dynamic_cast<const engine::RuntimeAnimatorController*>(o) != nullptr;
}

// References taken here are apart from those of the source that made the ledger. Destroying the
// ledger gives them back, because ResourceHolder's destructor releases everything.
class HolderLedger final : public session::IAssetHolder {
 public:
  engine::Ref<engine::Object> Load(const std::string& path, const std::type_info& type) override {
    return holder_.Get(path, AssetTypeFor(type));
  }
  bool Has(const std::string& path, const std::type_info& type) const override {
    return holder_.Has(path, AssetTypeFor(type));
  }
  // Through the resource manager's background load; a pair the ledger holds already is handed
  // over on the next frame, as the manager would.
  void LoadAsync(const std::string& path, const std::type_info& type, LoadedCallback done) override {
    ResourceLoadHandlePtr handle = holder_.LoadAsync(path, AssetTypeFor(type));
    // Without a callback the load still runs, and the holder records its result for a later Load
    // or Has.
    if (!done) return;
    if (handle->IsDone()) {
      engine::TaskQueue::Main().Post([done = std::move(done), asset = handle->GetAsset()] { done(asset); });
    } else {
      handle->OnDone(std::move(done));
    }
  }
  void ReleaseAll() override { holder_.ReleaseAll(); }
  int Count() const override { return holder_.Count(); }

 private:
  ResourceHolder holder_;
};
}  // namespace

const AssetType& AssetTypeFor(const std::type_info& type) {
  // typeid comparison is exact, so a class derived from one of these bases falls through to the
  // registries below. The bases come first because each needs its own kind or test.
  if (type == typeid(engine::GameObject)) return AssetType::GameObjectType();
  // A load of the base class takes whatever the path holds (by name no asset is a plain Object).
  if (type == typeid(engine::Object)) return AssetType::Declare("Object", AssetType::Kind::Plain, &IsAnyObject);
  if (type == typeid(engine::Component)) return AssetType::Of<engine::Component>();
  if (type == typeid(engine::ScriptableObject)) return AssetType::ScriptableObjectType();
  if (type == typeid(engine::RuntimeAnimatorController)) {
    return AssetType::Declare("RuntimeAnimatorController", AssetType::Kind::Plain, &IsController);
  }
  if (const engine::ComponentRegistry::Entry* e = engine::ComponentRegistry::Find(std::type_index(type))) {
    return AssetType::Declare(e->name, AssetType::Kind::Component, &IsRegisteredComponent);
  }
  // Settings types register by name only; their names are their class names.
  std::string name = engine::ComponentRegistry::NameOf(std::type_index(type));
  // The concrete registry is asked before the bases, so a name found in both gets the stricter
  // test by name.
  if (engine::ScriptableObjectRegistry::Has(name)) {
    return AssetType::Declare(name, AssetType::Kind::ScriptableObject, &IsSettingsOfType);
  }
  if (engine::SettingsBases::Find(name)) {
    return AssetType::Declare(name, AssetType::Kind::ScriptableObject, &IsSettingsOfBase);
  }
  // A type in none of the registries still gets an AssetType, made from its name alone.
  return AssetType::Named(name);
}

ResourceAssetSource::ResourceAssetSource() : holder_(std::make_unique<ResourceHolder>()) {}
// Defined here because the header only forward-declares ResourceHolder, and unique_ptr needs the
// complete type to delete it.
ResourceAssetSource::~ResourceAssetSource() = default;

// Names and paths share one key space: after Load("a/b"), a LoadResource("a/b") of the same type
// returns the held record and takes no second reference.
engine::Ref<engine::Object> ResourceAssetSource::Load(const std::string& name, const std::type_info& type) {
  return holder_->Get(name, AssetTypeFor(type));
}

bool ResourceAssetSource::IsLoaded(const std::string& name, const std::type_info& type) {
  return holder_->Has(name, AssetTypeFor(type));
}

engine::Ref<engine::Object> ResourceAssetSource::LoadResource(const std::string& path, const std::type_info& type) {
  return holder_->Get(path, AssetTypeFor(type));
}

std::shared_ptr<engine::ResourceRequest> ResourceAssetSource::LoadResourceAsync(const std::string& path,
                                                                                const std::type_info& type) {
  auto request = std::make_shared<engine::ResourceRequest>(path);
  // The callback below captures the request by shared_ptr, so it lives until the load ends even if
  // the caller drops it.
  ResourceLoadHandlePtr handle = holder_->LoadAsync(path, AssetTypeFor(type));
  if (handle->IsDone()) {
    engine::ResourceRequest::FinishNextFrame(request, handle->GetAsset());
  } else {
    // The manager completes from its per-frame pass, never inside this call.
    handle->OnDone([request](engine::Ref<engine::Object> asset) { request->Finish(asset); });
  }
  return request;
}

void ResourceAssetSource::Record(const std::string& path, const std::type_info& type,
                                 engine::Ref<engine::Object> asset) {
  const AssetType& t = AssetTypeFor(type);
  // A preload records what LoadResource just loaded here; a second record
  // would hand the same reference back twice.
  if (holder_->Has(path, t)) return;
  holder_->Record(path, t, std::move(asset));
}

void ResourceAssetSource::Unload(const std::string& path, const std::type_info& type) {
  // Release reports whether the pair was held; that answer is dropped, so unloading an unknown
  // pair does nothing.
  holder_->Release(path, AssetTypeFor(type));
}

std::unique_ptr<session::IAssetHolder> ResourceAssetSource::CreateHolder() {
  return std::make_unique<HolderLedger>();
}

void ResourceAssetSource::Release() { holder_->ReleaseAll(); }

int ResourceAssetSource::Count() const { return holder_->Count(); }

}  // namespace kestrel::app
