/*
 * Loads models, meshes and materials from the battle or lobby source and puts them together. When
 * a builder or instantiator is installed, the matching call hands over to it completely. Otherwise
 * a model asset supplies a prefab, and its renderers without a mesh get one by name from a folder
 * beside the model. The preload calls request meshes from the asset's own name list, so both ways
 * must agree on the folder rule and on IsLodWanted. Material loading is separate and fills
 * renderer slots by name filter.
 */
#include "render/ModelLoader.h"

#include <string>
#include <utility>

#include "config/tables/WeaponPartRules.h"
#include "core/Log.h"
#include "engine/Material.h"
#include "engine/QualitySettings.h"
#include "engine/Resources.h"
#include "engine/SkinnedMesh.h"
#include "render/models/ModelAsset.h"
#include "render/models/ModelAssembler.h"
#include "render/pool/AssetPreloadRequests.h"
#include "render/pool/PrefabRegistry.h"
#include "session/AssetProvider.h"
#include "session/LobbyAssetProvider.h"
#include "session/OptionalAsset.h"

namespace kestrel::render {

namespace {
// A function-local static is built on first use, so a builder can be installed even during static
// initialisation elsewhere. An empty function tests false, which selects the default path.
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

/// The model's mesh folder; empty (logged) for a path without a folder.
std::string MeshFolder(const std::string& path) {
  // For "units/hero" the cut at the slash leaves "units", and the suffix brings its own slashes:
  // "units/meshes/". A mesh name can be appended directly.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    Log::Error("model loader: " + path + " names no folder, so its meshes cannot be found");
    return {};
  }
  return path.substr(0, slash) + ModelLoader::kMeshFolderSuffix;
}

/// Requests the model's wanted meshes; false when it has no mesh folder.
bool RequestWantedMeshes(const std::string& path, const ModelAsset& model, session::PreloadList& list) {
  const std::string folder = MeshFolder(path);
  if (folder.empty()) return false;
  for (const std::string& name : model.meshNames) {
    // The battle rule is fixed here, so a preload leaves out the levels that AttachLodMeshes would
    // skip in battle.
    if (!name.empty() && ModelLoader::IsLodWanted(name, ModelLoader::kSourceBattle)) {
      session::PreloadList::Request<engine::Mesh>(folder + name, list, 1);
    }
  }
  return true;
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

engine::Ref<engine::GameObject> ModelLoader::Instantiate(const std::string& path, int source) {
  if (Instantiators()) return Instantiators()(path, source);
  if (path.empty()) return nullptr;
  // A model asset without a prefab does not end the search: the path is then tried as a plain
  // prefab.
  if (engine::Ref<ModelAsset> model = Load<ModelAsset>(path, source); model && model->prefab) {
    // A model whose meshes cannot be found is not built at all.
    if (MeshFolder(path).empty()) return nullptr;
    engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(model->prefab);
    if (!instance) return nullptr;
    instance->SetName(model->prefab->name());
    return AttachLodMeshes(path, instance, source);
  }
  if (engine::Ref<engine::GameObject> prefab = Load<engine::GameObject>(path, source)) {
    return engine::Object::Instantiate(prefab);
  }
  // Prefabs built into the program are not in the asset sources.
  engine::Ref<engine::GameObject> builtIn = engine::Resources::Load<engine::GameObject>(path);
  return builtIn ? engine::Object::Instantiate(builtIn) : engine::Ref<engine::GameObject>();
}

engine::Ref<engine::GameObject> ModelLoader::AttachLodMeshes(const std::string& path,
                                                             const engine::Ref<engine::GameObject>& instance,
                                                             int source) {
  if (!instance) return instance;
  const std::string folder = MeshFolder(path);
  if (folder.empty()) return instance;
  for (const engine::Ref<engine::SkinnedMeshRenderer>& renderer :
       instance->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
    const std::string name = renderer->gameObject()->name();
    // Renderers that already have a mesh are left alone, so a second call fills only the gaps. The
    // object's name serves both as LOD marker and as mesh name, so renaming the object changes
    // both.
    if (renderer->sharedMesh || !IsLodWanted(name, source)) continue;
    const std::string meshPath = folder + name;
    if (engine::Ref<engine::Mesh> mesh = Load<engine::Mesh>(meshPath, source)) {
      renderer->sharedMesh = mesh;
    } else {
      Log::Error("model loader: there is no mesh " + meshPath);
    }
  }
  return instance;
}

engine::Ref<engine::GameObject> ModelLoader::AttachLodMeshesIfModel(const std::string& path,
                                                                    const engine::Ref<engine::GameObject>& instance,
                                                                    int source) {
  // Most pooled prefabs are plain ones: no model at the path is the usual case, not a fault, and
  // with no battle assets to look in there is none either.
  if (source == kSourceBattle && !session::AssetProvider::GetInstance().HasSource()) return instance;
  engine::Ref<ModelAsset> model;
  {
    // The scope closes before the meshes are attached, so it covers only the lookup of the model
    // itself.
    session::OptionalAssetScope optional(path);
    model = Load<ModelAsset>(path, source);
  }
  if (model) AttachLodMeshes(path, instance, source);
  return instance;
}

void ModelLoader::PreloadModel(const std::string& path, session::PreloadList& list) {
  engine::Ref<ModelAsset> model = Load<ModelAsset>(path, kSourceBattle);
  if (!model) {
    session::PreloadList::Request<engine::GameObject>(path, list, 1);
    return;
  }
  RequestWantedMeshes(path, *model, list);
}

void ModelLoader::PreloadAndRegister(const std::string& path, session::PreloadList& list, int poolCount) {
  engine::Ref<ModelAsset> model = Load<ModelAsset>(path, kSourceBattle);
  if (!model) {
    AssetPreloadRequests::RequestPooledPrefab(path, list, poolCount, 1);
    return;
  }
  // Without its meshes the model would only ever show empty renderers.
  if (!RequestWantedMeshes(path, *model, list)) return;
  // The mesh requests are already in the list at this point, so a model without a prefab still has
  // its meshes requested but is not registered.
  if (!model->prefab) {
    Log::Error("model loader: the model " + path + " has no prefab to register");
    return;
  }
  // The first registration wins: a later call with another poolCount leaves it as it is.
  if (!PrefabRegistry::Contains(path)) PrefabRegistry::Register(path, model->prefab, poolCount);
}

void ModelLoader::SetInstantiator(Instantiator instantiator) { Instantiators() = std::move(instantiator); }

bool ModelLoader::IsLodWanted(std::string_view name, int source) {
  const int level = ModelAssembler::GetLodLevel(name);
  if (source == kSourceLobby) return level == 0 || level == 1;
  // Any other source passes every name here and is turned down by Load instead.
  if (source != kSourceBattle) return true;
  // A maximum of 0 takes levels 1, 2 and 3; 1 takes 2 and 3; 2 takes only 3; from 3 up, none of
  // these three. Other levels, such as 0, pass whatever the maximum is.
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

void ModelLoader::LoadParts(const std::string& prefix, std::span<const std::string> names,
                            const std::vector<engine::Ref<engine::Renderer>>& renderers, const std::string& filter,
                            int source) {
  // Without names the renderers must stay untouched; going on would replace their materials with
  // empty slots.
  if (names.empty()) return;
  std::vector<engine::Ref<engine::Material>> loaded;
  loaded.reserve(names.size());
  // Loaded once, before the renderer loop, so that the renderers share the materials. A failed
  // load is kept as null to hold the later materials at the index of their names.
  for (const std::string& name : names) loaded.push_back(Load<engine::Material>(prefix + name, source));
  for (const engine::Ref<engine::Renderer>& renderer : renderers) {
    if (!renderer) continue;
    const std::string& rendererName = renderer->gameObject()->name();
    // A substring match, case-sensitive: the filter "arm" also takes a renderer named "forearm".
    if (!filter.empty() && rendererName.find(filter) == std::string::npos) continue;
    // Starts from empty slots, not from the current materials, so whatever the renderer held
    // before is replaced. With three slots and two names the loop writes at most slots 0 and 1,
    // and slot 2 stays null.
    std::vector<engine::Ref<engine::Material>> slots(renderer->sharedMaterials().size());
    const config::SlotAssignment fill = config::AssignSlots(names, slots.size());
    for (size_t j = 0; j < fill.Slots.size() && j < loaded.size(); ++j) slots[j] = loaded[j];
    if (fill.Short)
      Log::Error("model loader: " + rendererName + " has more material slots than the " +
                 std::to_string(loaded.size()) + " materials given");
    renderer->SetSharedMaterials(std::move(slots));
  }
}

void ModelLoader::LoadPartSpecs(const std::string& prefix, const config::StringArray& entries,
                                const config::StringArray& names,
                                const std::vector<engine::Ref<engine::Renderer>>& renderers, int source) {
  const config::MaterialPlan plan = config::PlanMaterials(names, entries);
  if (!plan.PerRenderer) {
    LoadParts(prefix, plan.Shared, renderers, "", source);
    return;
  }
  // A renderer whose name matches several filters is filled once for each, and the last one
  // replaces all its slots, even those it has no material for.
  for (const auto& [filter, materials] : plan.ByRenderer) LoadParts(prefix, materials, renderers, filter, source);
}

}  // namespace kestrel::render
