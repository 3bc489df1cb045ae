#include "render/models/ModelAsset.h"

#include <utility>

namespace kestrel::render {

namespace {
template <class T>
std::vector<std::unique_ptr<T>>& Store() {
  static std::vector<std::unique_ptr<T>> store;
  return store;
}
template <class T>
T* Keep(T* made) {
  auto& store = Store<T>();
  std::erase_if(store, [](const std::unique_ptr<T>& o) { return !engine::IsAlive(o.get()); });
  store.emplace_back(made);
  return made;
}
}  // namespace

engine::Ref<ModelAsset> ModelAsset::Create(std::string name, engine::Ref<engine::GameObject> prefab,
                                           std::vector<std::string> meshNames) {
  ModelAsset* asset = Keep(new ModelAsset(std::move(name)));
  asset->prefab = std::move(prefab);
  asset->meshNames = std::move(meshNames);
  return engine::Ref<ModelAsset>(asset);
}

engine::Ref<MeshAsset> MeshAsset::Create(std::string name, std::shared_ptr<engine::Mesh> mesh) {
  MeshAsset* asset = Keep(new MeshAsset(std::move(name)));
  asset->mesh = std::move(mesh);
  return engine::Ref<MeshAsset>(asset);
}

}  // namespace kestrel::render
