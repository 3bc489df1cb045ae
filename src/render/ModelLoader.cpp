#include "render/ModelLoader.h"

#include <string>
#include <utility>

#include "core/Log.h"
#include "engine/Material.h"
#include "engine/QualitySettings.h"
#include "engine/Resources.h"
#include "render/models/ModelAssembler.h"
#include "session/AssetProvider.h"
#include "session/LobbyAssetProvider.h"

namespace kestrel::render {

namespace {
ModelLoader::CharacterBuilder& Characters() {
  static ModelLoader::CharacterBuilder builder;
  return builder;
}
ModelLoader::StageBuilder& Stages() {
  static ModelLoader::StageBuilder builder;
  return builder;
}
ModelLoader::Instantiator& Instantiators() {
  static ModelLoader::Instantiator instantiator;
  return instantiator;
}
}  // namespace

BuiltModel ModelLoader::BuildCharacterModel(const ModelRequest& request) {
  if (Characters()) return Characters()(request);
  BuiltModel built;
  built.model = engine::GameObject::Create("Model " + std::to_string(request.number));
  built.animators.push_back(built.model->AddComponent<engine::Animator>());
  return built;
}

engine::Ref<engine::GameObject> ModelLoader::InstantiateStage(int kind, int skinSetId) {
  if (Stages()) return Stages()(kind, skinSetId);
  return engine::GameObject::Create("Stage " + std::to_string(kind) + "/" + std::to_string(skinSetId));
}

void ModelLoader::SetCharacterBuilder(CharacterBuilder builder) { Characters() = std::move(builder); }
void ModelLoader::SetStageBuilder(StageBuilder builder) { Stages() = std::move(builder); }

engine::Ref<engine::GameObject> ModelLoader::Instantiate(const std::string& path, int variant) {
  if (Instantiators()) return Instantiators()(path, variant);
  if (path.empty()) return nullptr;
  engine::Ref<engine::PrefabAsset> prefab = engine::Resources::Load<engine::PrefabAsset>(path);
  return prefab ? prefab->Instantiate() : engine::Ref<engine::GameObject>();
}

void ModelLoader::SetInstantiator(Instantiator instantiator) { Instantiators() = std::move(instantiator); }

bool ModelLoader::IsLodWanted(std::string_view name, int source) {
  const int level = ModelAssembler::GetLodLevel(name);
  if (source == kSourceLobby) return level == 0 || level == 1;
  if (source != kSourceBattle) return true;
  const int maximum = engine::QualitySettings::maximumLODLevel();
  switch (level) {
    case 1:
      return maximum <= 0;
    case 2:
      return maximum < 2;
    case 3:
      return maximum < 3;
    default:
      return true;
  }
}

engine::Ref<engine::Object> ModelLoader::Load(const std::string& path, const std::type_info& type, int source) {
  if (source == kSourceLobby) return session::LobbyAssetProvider::GetInstance().Load(path, type);
  if (source == kSourceBattle) return session::AssetProvider::GetInstance().Load(path, type);
  // Battle code asks with fixed sources; a stray value loads nothing rather than raising.
  Log::Error("model loader: there is no asset source " + std::to_string(source) + " (loading " + path + ")");
  return nullptr;
}

void ModelLoader::LoadParts(const std::string& prefix, const std::vector<std::string>& names,
                            const std::vector<engine::Ref<engine::Renderer>>& renderers, const std::string& filter,
                            int source) {
  if (names.empty()) return;
  std::vector<engine::Ref<engine::Material>> loaded;
  loaded.reserve(names.size());
  for (const std::string& name : names) loaded.push_back(Load<engine::Material>(prefix + name, source));
  for (const engine::Ref<engine::Renderer>& renderer : renderers) {
    if (!renderer) continue;
    const std::string& rendererName = renderer->gameObject()->name();
    if (!filter.empty() && rendererName.find(filter) == std::string::npos) continue;
    std::vector<engine::Ref<engine::Material>> slots(renderer->sharedMaterials().size());
    for (size_t j = 0; j < slots.size(); ++j) {
      if (j >= loaded.size()) {
        Log::Error("model loader: " + rendererName + " has more material slots than the " +
                   std::to_string(loaded.size()) + " materials given");
        break;
      }
      slots[j] = loaded[j];
    }
    renderer->SetSharedMaterials(std::move(slots));
  }
}

}  // namespace kestrel::render
