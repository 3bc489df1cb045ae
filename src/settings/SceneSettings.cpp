/*
 * Loads the scene settings asset on demand and looks up scene names in it. GetInstance registers
 * the asset's fields before the first load and holds the result in a static reference.
 */
#include "settings/SceneSettings.h"

#include "core/Log.h"
#include "session/AssetProvider.h"
#include "settings/AssetFields.h"

namespace kestrel::settings {

std::string SceneSettings::ResourcePath() { return std::string(kPathFolder) + kPathPrefix + kPathName; }

void SceneSettings::Register() {
  // The static's initializer runs once, so repeated calls register the fields a single time.
  static const bool registered = [] {
    RegisterAssetFields<SceneSettings>(kTypeName);
    return true;
  }();
  (void)registered;
}

SceneSettings* SceneSettings::GetInstance() {
  static engine::Ref<SceneSettings> loaded;
  if (!loaded) {
    Register();
    loaded = session::AssetProvider::GetInstance().LoadResource<SceneSettings>(ResourcePath());
  }
  return loaded.get();
}

SceneNameEntry SceneSettings::GetSceneName(int kind) const {
  size_t index = 0;
  switch (kind) {
    case 27: index = 0; break;
    case 20: index = 1; break;
    case 21: index = 2; break;
    case 22: index = 3; break;
    default: return {};
  }
  // Kind 21 maps to index 2, for example, and so needs at least three names in the table.
  if (index >= SceneData.SceneNames.size()) {
    // The table is data: a short one is the asset's fault, not a reason to stop.
    Log::ErrorFormat("SceneSettings: no scene name {0} for kind {1} (the table has {2})", index, kind,
                     SceneData.SceneNames.size());
    return {};
  }
  return SceneData.SceneNames[index];
}

}  // namespace kestrel::settings
