#include "render/ModelLoader.h"

#include <string>
#include <utility>

#include "engine/Resources.h"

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

}  // namespace kestrel::render
