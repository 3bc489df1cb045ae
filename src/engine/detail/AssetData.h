#pragma once
// Parsed form of a serialized asset file. Private to the engine's asset code:
// it carries the JSON library.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Quaternion.h"
#include "engine/SerializedAsset.h"
#include "engine/Vector.h"

namespace kestrel::engine::detail {

struct ComponentData {
  std::string type;
  bool enabled = true;
  nlohmann::json fields;  // an object, or null
};

struct ObjectData {
  std::string name = "GameObject";
  bool active = true;
  std::string tag = "Untagged";
  int layer = 0;
  bool isStatic = false;
  Vector3 position;
  Quaternion rotation;
  Vector3 scale{1, 1, 1};
  std::vector<ComponentData> components;
  std::vector<ObjectData> children;
};

struct AssetData {
  SerializedAsset::Kind kind = SerializedAsset::Kind::Scene;
  std::string source;
  std::string name;
  std::string type;            // settings
  nlohmann::json fields;       // settings
  std::vector<ObjectData> roots;  // scene roots, or the one prefab root
  size_t objectCount = 0;
};

}  // namespace kestrel::engine::detail
