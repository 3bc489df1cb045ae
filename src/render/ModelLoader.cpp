#include "render/ModelLoader.h"

#include <string>
#include <utility>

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

}  // namespace kestrel::render
