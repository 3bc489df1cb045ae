/*
 * Builds model assets, either from a prefab and mesh names the caller already has or from JSON
 * text. Parse checks the text first and only then instantiates the prefab under an inactive holder
 * object, which the asset's destructor destroys. RegisterReaders makes Parse the reader for both
 * the resource folder and asset bundles. Models made by Create are owned by a process-wide list,
 * while parsed ones belong to the caller of Parse.
 */
#include "render/models/ModelAsset.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "core/Log.h"
#include "engine/AssetBundle.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/SerializedAsset.h"
#include "engine/Transform.h"

namespace kestrel::render {

namespace {
std::vector<std::unique_ptr<ModelAsset>>& Store() {
  static auto* store = new std::vector<std::unique_ptr<ModelAsset>>();  // never freed: handles may outlive statics
  return *store;
}
}  // namespace

engine::Ref<ModelAsset> ModelAsset::Create(std::string name, engine::Ref<engine::GameObject> prefab,
                                           std::vector<std::string> meshNames) {
  auto& store = Store();
  std::erase_if(store, [](const std::unique_ptr<ModelAsset>& o) { return !engine::IsAlive(o.get()); });
  store.emplace_back(new ModelAsset(std::move(name)));
  // The pointer outlasts growth of the list, since the vector moves the owning pointers and not
  // the models.
  ModelAsset* asset = store.back().get();
  asset->prefab = std::move(prefab);
  asset->meshNames = std::move(meshNames);
  return engine::Ref<ModelAsset>(asset);
}

ModelAsset::~ModelAsset() {
  // Only Parse sets the holder, so a prefab passed to Create is left alone.
  if (holder_) engine::Object::Destroy(holder_);
}

std::unique_ptr<ModelAsset> ModelAsset::Parse(std::string_view text, std::string name) {
  using nlohmann::json;
  auto fail = [&](const std::string& why) {
    Log::Error("model " + name + ": " + why);
    return std::unique_ptr<ModelAsset>();
  };
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, malformed text gives a discarded value, which is not an object either, so
  // this test covers both cases.
  if (!doc.is_object()) return fail("not a JSON object");
  auto names = doc.find("meshNames");
  if (names == doc.end() || !names->is_array()) return fail("\"meshNames\" is not a list");
  std::vector<std::string> meshNames;
  for (const auto& n : *names) {
    if (!n.is_string() || n.get_ref<const std::string&>().empty()) return fail("a mesh name is not a text");
    meshNames.push_back(n.get<std::string>());
  }
  auto prefabValue = doc.find("prefab");
  if (prefabValue == doc.end() || !prefabValue->is_object()) return fail("\"prefab\" is not an object");
  // The bare object is wrapped as a whole prefab file, with the model's name, before it goes to
  // the prefab parser.
  const json prefabFile = {{"kind", "prefab"}, {"name", name}, {"root", *prefabValue}};
  std::shared_ptr<const engine::SerializedAsset> asset =
      engine::SerializedAsset::Parse(prefabFile.dump(), "model " + name);
  if (!asset) return fail("its prefab is not valid");
  if (!engine::Player::HasCurrent()) return fail("there is no scene to build its prefab in");

  std::unique_ptr<ModelAsset> model(new ModelAsset(name));
  model->meshNames = std::move(meshNames);
  model->holder_ = engine::GameObject::Create("model " + name);
  // Must come before Instantiate: under an active holder the prefab's components would wake.
  model->holder_->SetActive(false);
  engine::Object::DontDestroyOnLoad(model->holder_);
  std::vector<engine::Ref<engine::GameObject>> roots = asset->Instantiate(model->holder_->transform());
  // Only the first root becomes the prefab. Failing here destroys the model, and its destructor
  // takes the holder out of the scene.
  if (roots.empty() || !roots.front()) return fail("its prefab has no root");
  model->prefab = roots.front();
  return model;
}

void ModelAsset::RegisterReaders() {
  engine::Resources::RegisterReader(kFileExtension, [](const std::string& bytes, const std::string& name) {
    return std::unique_ptr<engine::Object>(Parse(bytes, name));
  });
  engine::AssetBundle::RegisterDecoder(std::string(kAssetTypeName),
                                       [](const std::string& name, std::span<const uint8_t> bytes) {
                                         std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                                                               bytes.size());
                                         return std::shared_ptr<engine::Object>(Parse(text, name));
                                       });
}

}  // namespace kestrel::render
