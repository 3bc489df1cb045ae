/*
 * Gives access to settings assets through one cache per class, filled on demand by a shared
 * routine. ViewPreloadSettings passes it a replaceable loader, DebugConsoleSettings an empty one,
 * which selects the built-in resources.
 */
#include "core/SettingsAssets.h"

#include "core/Log.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"

namespace kestrel {

namespace {
using engine::Ref;
using engine::ScriptableObject;

Ref<ScriptableObject> BuiltIn(const std::string& path) {
  return engine::Resources::Load<ScriptableObject>(path);
}

SettingsLoader& ViewLoader() {
  static SettingsLoader loader;
  return loader;
}

/// Step 1: a live cached asset; else one load; a miss is logged on every access.
template <class T>
T* Access(Ref<T>& cache, const SettingsLoader& loader) {
  if (T* live = cache.get()) return live;
  Ref<ScriptableObject> loaded = loader ? loader(T::kResourcePath) : BuiltIn(T::kResourcePath);
  // An asset of another type is expected to leave the cache empty, and is then reported like a
  // missing one.
  cache = loaded.template As<T>();
  if (!cache) Log::Error(std::string("Settings asset ") + T::kTypeName + " is missing at '" + T::kResourcePath + "'");
  return cache.get();
}
}  // namespace

ViewPreloadSettings* ViewPreloadSettings::Instance() {
  static Ref<ViewPreloadSettings> cache;
  return Access(cache, ViewLoader());
}

// An asset that is already cached and live stays in use; the new loader applies from the next
// load.
void ViewPreloadSettings::SetLoader(SettingsLoader loader) { ViewLoader() = std::move(loader); }

void ViewPreloadSettings::Register() {
  engine::ScriptableObjectRegistry::Register<ViewPreloadSettings>(kTypeName);
  engine::SerializedFields::Of<ViewPreloadSettings>(kTypeName)
      .Field("PreloadFirst", &ViewPreloadSettings::PreloadFirst)
      .Field("PreloadSecond", &ViewPreloadSettings::PreloadSecond)
      .Custom("Lists", [](ViewPreloadSettings& s, const engine::FieldValue& v) {
        if (!v.IsObject()) return false;
        // Filled apart from s, so that a refused value leaves the existing lists untouched. A null
        // member is accepted and gives an empty list.
        ViewPreloadLists lists;
        engine::FieldValue first = v.Member("first"), second = v.Member("second");
        if ((!first.IsNull() && !first.Get(lists.first)) || (!second.IsNull() && !second.Get(lists.second)))
          return false;
        s.Lists = std::move(lists);
        return true;
      });
}

DebugConsoleSettings* DebugConsoleSettings::Instance() {
  static Ref<DebugConsoleSettings> cache;
  return Access(cache, SettingsLoader());
}

void TypedAssetRef::Set(const engine::Ref<engine::Object>& object) {
  // The cast gives null for another type, so a refused object also clears the asset kept before.
  asset_ = engine::Ref<SoundEngineSettings>(dynamic_cast<SoundEngineSettings*>(object.get()));
}

}  // namespace kestrel
