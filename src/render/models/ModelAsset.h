#pragma once
// The split form of a model: the prefab's skinned renderers carry no meshes;
// each mesh is its own asset in the mesh folder beside the model, named after
// its renderer, so a device loads only the detail levels it will draw.

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderer.h"

namespace kestrel::render {

class ModelAsset final : public engine::Object {
 public:
  /// Kept until destroyed; destroyed ones are dropped on the next Create.
  static engine::Ref<ModelAsset> Create(std::string name, engine::Ref<engine::GameObject> prefab,
                                        std::vector<std::string> meshNames);

  engine::Ref<engine::GameObject> prefab;
  /// One per skinned renderer of the prefab.
  std::vector<std::string> meshNames;

 private:
  using engine::Object::Object;
};

/// A mesh loaded as an asset of its own (the form a model's meshes take).
class MeshAsset final : public engine::Object {
 public:
  static engine::Ref<MeshAsset> Create(std::string name, std::shared_ptr<engine::Mesh> mesh);

  std::shared_ptr<engine::Mesh> mesh;

 private:
  using engine::Object::Object;
};

}  // namespace kestrel::render
