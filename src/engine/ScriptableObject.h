#pragma once
// Settings assets: plain engine objects whose fields come from a settings
// file. Types are registered by name with a factory; their fields are
// registered in SerializedFields under the same name.
//
//   ScriptableObjectRegistry::Register<ClientSettings>("ClientSettings");

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Object.h"

namespace kestrel::engine {

class ScriptableObject : public Object {
 public:
  /// The registered type name this instance was made as ("" when made directly).
  const std::string& assetType() const { return assetType_; }
  /// Called once a settings file has set the fields of a new instance.
  virtual void OnEnable() {}
  /// Called when the asset is unloaded (Resources::UnloadAsset, UnloadAll).
  virtual void OnDisable() {}

 protected:
  ScriptableObject() = default;

 private:
  friend class ScriptableObjectRegistry;
  std::string assetType_;
};

class ScriptableObjectRegistry {
 public:
  using Factory = std::function<std::unique_ptr<ScriptableObject>()>;

  template <class T>
    requires std::is_base_of_v<ScriptableObject, T>
  static void Register(std::string name) {
    Add(std::move(name), [] { return std::unique_ptr<ScriptableObject>(new T()); });
  }
  static void Add(std::string name, Factory factory);
  static bool Has(std::string_view name);
  /// A new instance of the named type, or null (with an error) when unknown.
  static std::unique_ptr<ScriptableObject> Create(std::string_view name);
};

}  // namespace kestrel::engine
