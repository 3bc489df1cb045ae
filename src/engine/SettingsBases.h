#pragma once
// Settings base classes that a load may name. A settings file always makes a
// concrete registered type; a caller may ask for one of its bases (say, any
// character trait), so the base is registered by name with its instance test.
//
//   SettingsBases::Register<CharacterTraitAsset>("CharacterTraitAsset");

#include <string>
#include <string_view>

#include "engine/ScriptableObject.h"

namespace kestrel::engine {

class SettingsBases {
 public:
  using Test = bool (*)(const ScriptableObject*);

  template <class T>
    requires std::is_base_of_v<ScriptableObject, T>
  static void Register(std::string name) {
    Add(std::move(name), [](const ScriptableObject* o) { return dynamic_cast<const T*>(o) != nullptr; });
  }
  static void Add(std::string name, Test test);
  /// The instance test of a registered base, or null.
  static Test Find(std::string_view name);
};

}  // namespace kestrel::engine
