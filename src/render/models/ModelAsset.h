#pragma once
// The split form of a model: the prefab's skinned renderers carry no meshes;
// each mesh is its own asset in the mesh folder beside the model, named after
// its renderer, so a device loads only the detail levels it will draw.
//
// File form (".model", JSON): {"prefab": <object>, "meshNames": [...]},
// the object as in prefab files. The prefab is built once, when the file is
// read, under an inactive holder kept across scene loads, so it never wakes;
// its instances do. The holder goes with the asset.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"

namespace kestrel::render {

class ModelAsset final : public engine::Object {
 public:
  static constexpr std::string_view kAssetTypeName = "ModelAsset";
  static constexpr const char* kFileExtension = ".model";

  /// Kept until destroyed; destroyed ones are dropped on the next Create.
  static engine::Ref<ModelAsset> Create(std::string name, engine::Ref<engine::GameObject> prefab,
                                        std::vector<std::string> meshNames);
  /// A model from its file form, owned by the caller; null, with an error
  /// logged naming `name`, for text that is not one or without a scene to
  /// build the prefab in.
  static std::unique_ptr<ModelAsset> Parse(std::string_view text, std::string name);
  /// Lets the resource folder and asset bundles read model files.
  static void RegisterReaders();

  ~ModelAsset() override;

  engine::Ref<engine::GameObject> prefab;
  /// One per skinned renderer of the prefab.
  std::vector<std::string> meshNames;

 private:
  using engine::Object::Object;
  engine::Ref<engine::GameObject> holder_;
};

}  // namespace kestrel::render
