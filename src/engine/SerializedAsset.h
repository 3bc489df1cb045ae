#pragma once
// Scenes, prefabs and settings assets as data files (JSON):
//
//   {"kind": "scene", "name": "Main", "objects": [ <object>... ]}
//   {"kind": "prefab", "name": "Cube", "root": <object>}
//   {"kind": "settings", "type": "ClientSettings", "name": "...", "fields": {...}}
//
//   <object> = {"name": "Root", "active": true, "tag": "Untagged", "layer": 0,
//               "static": false, "position": [x,y,z], "rotation": [ex,ey,ez],
//               "scale": [x,y,z],
//               "components": [{"type": "AppLauncher", "enabled": true, "fields": {...}}],
//               "children": [ <object>... ]}
//
// Everything but "kind" (and "type" for settings) is optional. Parse checks the
// whole structure; a file that is not valid JSON or not of this shape is
// refused with a logged error and gives null. Component types are found in the
// ComponentRegistry and settings types in the ScriptableObjectRegistry; an
// unknown component type is skipped with an error, an unknown field with a
// warning, and the rest of the file still loads.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace kestrel::engine {

class GameObject;
class ScriptableObject;
class Transform;

namespace detail {
struct AssetData;
}

class SerializedAsset {
 public:
  enum class Kind { Scene, Prefab, Settings };

  /// Nesting and size limits of a file (deeper or larger files are refused).
  static constexpr int kMaxDepth = 64;
  static constexpr size_t kMaxObjects = 100000;

  /// Null with a logged error (naming `source`) when the bytes are not a valid asset.
  static std::shared_ptr<const SerializedAsset> Parse(std::string_view bytes, std::string_view source = "asset");
  static std::shared_ptr<const SerializedAsset> ReadFile(const std::filesystem::path& file);

  Kind kind() const;
  const std::string& name() const;
  /// Settings: the registered type name.
  const std::string& typeName() const;
  /// Game objects described (all levels).
  size_t objectCount() const;

  /// Scenes: builds every root object; prefabs: builds the root, under `parent`
  /// when given. The new roots are returned. Objects wake only once the whole
  /// tree exists with its fields set, so Awake sees a complete hierarchy.
  std::vector<Ref<GameObject>> Instantiate(Ref<Transform> parent = nullptr) const;
  /// Prefabs: the root as a prefab asset owned by the caller (a template in
  /// no scene, see GameObject.h); nothing in it wakes. Null (with an error)
  /// for scenes and settings.
  std::unique_ptr<GameObject> CreatePrefab() const;
  /// Settings: a new instance with its fields set; null (with an error) for an unknown type.
  std::unique_ptr<ScriptableObject> CreateSettings() const;

  explicit SerializedAsset(std::shared_ptr<const detail::AssetData> data);

 private:
  std::shared_ptr<const detail::AssetData> data_;
};

}  // namespace kestrel::engine
