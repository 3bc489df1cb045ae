#pragma once
// Builds the 3D models the result screens show. Headless, a model is a game
// object with an animator; the presentation layer installs the real builders.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "config/TableUnit.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"

namespace kestrel::session {
class PreloadList;
}

namespace kestrel::render {

struct ModelRequest {
  int modelType = 2;
  int bodyId = 0;
  int skinValueA = 0;
  int skinValueB = 0;
  int skinSetId = -1;
  int itemIdA = 0;
  int itemIdB = 0;
  std::vector<int64_t> attachmentIdsA;
  std::vector<int64_t> attachmentIdsB;
  /// 1-based; the first model is the one shown in front.
  int number = 1;
};

struct ModelSound {
  std::string eventName;
  std::vector<int> ids;
};

struct BuiltModel {
  engine::Ref<engine::GameObject> model;
  std::vector<engine::Ref<engine::Animator>> animators;
  std::vector<engine::Ref<engine::GameObject>> activate;
  std::optional<ModelSound> sound;
};

class ModelLoader {
 public:
  /// Where models load from: the battle's provider or the lobby's.
  static constexpr int kSourceBattle = 0;
  static constexpr int kSourceLobby = 1;

  /// Whether a part of this name is loaded: the battle's models take the
  /// levels the engine may draw at its maximum level; the lobby's only the
  /// finest (and unmarked parts).
  static bool IsLodWanted(std::string_view name, int source);
  /// An asset from the source's provider; null (logged) for another source.
  static engine::Ref<engine::Object> Load(const std::string& path, const std::type_info& type, int source);
  template <class T>
  static engine::Ref<T> Load(const std::string& path, int source) {
    return Load(path, typeid(T), source).template As<T>();
  }
  /// Loads prefix + name for every name and gives the renderers whose names
  /// contain the filter (all for an empty one) those materials in their first
  /// slots; a renderer with more slots than materials is logged once and
  /// keeps the rest empty. A missing material leaves its slot empty quietly.
  static void LoadParts(const std::string& prefix, std::span<const std::string> names,
                        const std::vector<engine::Ref<engine::Renderer>>& renderers, const std::string& filter,
                        int source);
  /// The sub-parts a config row names for a model: each entry "key,name,..." loads its names onto
  /// the renderers matching its key, in list order (an entry without a name after the key is
  /// skipped); without entries, every plain name goes onto all the renderers.
  static void LoadPartSpecs(const std::string& prefix, const config::StringArray& entries,
                            const config::StringArray& names,
                            const std::vector<engine::Ref<engine::Renderer>>& renderers, int source);

  using CharacterBuilder = std::function<BuiltModel(const ModelRequest&)>;
  using StageBuilder = std::function<engine::Ref<engine::GameObject>(int kind, int skinSetId)>;
  using Instantiator = std::function<engine::Ref<engine::GameObject>(const std::string& path, int source)>;
  static constexpr int kStageKind = 4;

  static BuiltModel BuildCharacterModel(const ModelRequest& request);
  static engine::Ref<engine::GameObject> InstantiateStage(int kind, int skinSetId);
  /// Null restores the headless builders.
  static void SetCharacterBuilder(CharacterBuilder builder);
  static void SetStageBuilder(StageBuilder builder);

  /// Meshes of a model lie in this folder beside it, one per renderer name.
  static constexpr const char* kMeshFolderSuffix = "/meshes/";

  /// A new scene object of the model at the asset path, or null when there is
  /// none. A model asset is instantiated under its prefab's own name with the
  /// wanted meshes attached; otherwise a plain prefab at the path is (from the
  /// source, else the built-in resources), keeping the clone name. A model
  /// at a path without a folder has no meshes to find: logged, null. An
  /// installed instantiator replaces all of this.
  static engine::Ref<engine::GameObject> Instantiate(const std::string& path, int source);
  /// Null restores the model-asset default.
  static void SetInstantiator(Instantiator instantiator);
  /// Gives every wanted skinned renderer of the instance (inactive ones too)
  /// that has no mesh the mesh named after it from the model's mesh folder;
  /// a missing mesh is logged once per renderer. Answers the instance.
  static engine::Ref<engine::GameObject> AttachLodMeshes(const std::string& path,
                                                         const engine::Ref<engine::GameObject>& instance, int source);
  /// AttachLodMeshes when the path holds a model asset (pooled instances of a
  /// registered mesh-less prefab); answers the instance either way.
  static engine::Ref<engine::GameObject> AttachLodMeshesIfModel(const std::string& path,
                                                                const engine::Ref<engine::GameObject>& instance,
                                                                int source);
  /// Requests the model's wanted meshes (battle source; unnamed ones skipped), or the plain prefab
  /// when the path holds no model.
  static void PreloadModel(const std::string& path, session::PreloadList& list);
  /// PreloadModel, then registers the model's mesh-less prefab under the
  /// path with its pool unless the name is taken; a plain prefab is
  /// requested as a pooled prefab instead.
  static void PreloadAndRegister(const std::string& path, session::PreloadList& list, int poolCount);
};

}  // namespace kestrel::render
