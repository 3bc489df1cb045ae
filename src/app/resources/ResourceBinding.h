#pragma once
// What the scripts see of the resource layer: the engine's asset objects, the
// resource manager and per-owner resource holders with their queued loads.
// Types are named as the resource layer names them ("GameObject",
// "TextAsset", "ScriptableObject", a component's registered name).

#include <string>

struct lua_State;

namespace kestrel::app {

class AssetType;

class ResourceBinding {
 public:
  /// Registers the classes in one script environment.
  static void Open(lua_State* L);
  /// The asset type a script names: built-in names and registered component
  /// types keep their kind; any other name is a plain type.
  static const AssetType& TypeNamed(const std::string& name);
};

}  // namespace kestrel::app
