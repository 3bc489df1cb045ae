#pragma once
// Engine types as the resource layer names them. A type is identified by its
// name, the form the bundle index stores ("GameObject", "TextAsset",
// "ScriptableObject", a component's registered name), so the typed and the
// by-name (script) forms of a load meet in one cache entry.

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"

namespace kestrel::app {

class AssetType {
 public:
  enum class Kind {
    Plain,                 ///< any other engine type
    GameObject,            ///< game objects (prefabs)
    ComponentBase,         ///< Component itself
    Component,             ///< a type derived from Component
    ScriptableObjectBase,  ///< the settings-asset base type
    ScriptableObject,      ///< a settings-asset type
  };
  using InstanceTest = bool (*)(const engine::Object*, const AssetType&);

  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }
  bool IsInstance(const engine::Object* object) const { return object && test_(object, *this); }

  bool IsComponentOrDerived() const { return kind_ == Kind::ComponentBase || kind_ == Kind::Component; }
  bool DerivedFromComponent() const { return kind_ == Kind::Component; }
  bool IsScriptableOrDerived() const { return kind_ == Kind::ScriptableObjectBase || kind_ == Kind::ScriptableObject; }
  bool DerivedFromScriptable() const { return kind_ == Kind::ScriptableObject; }

  /// The one type of a name; made as a plain type on first use.
  static const AssetType& Named(std::string_view name);
  /// Declares what a named type is (a settings-asset type, say); the first declaration wins.
  static const AssetType& Declare(std::string_view name, Kind kind, InstanceTest test = nullptr);

  static const AssetType& GameObjectType() { return Of<engine::GameObject>(); }
  static const AssetType& ScriptableObjectType() { return Declare("ScriptableObject", Kind::ScriptableObjectBase); }

  template <class T>
  static const AssetType& Of() {
    static const AssetType& type = Declare(NameOf<T>(), KindOf<T>(), [](const engine::Object* o, const AssetType&) {
      return dynamic_cast<const T*>(o) != nullptr;
    });
    return type;
  }

 private:
  template <class T>
  static std::string NameOf() {
    if constexpr (std::is_same_v<T, engine::GameObject>) {
      return "GameObject";
    } else if constexpr (std::is_same_v<T, engine::Component>) {
      return "Component";
    } else if constexpr (requires { T::kAssetTypeName; }) {
      return std::string(T::kAssetTypeName);
    } else {
      return engine::ComponentRegistry::NameOf(typeid(T));
    }
  }
  template <class T>
  static constexpr Kind KindOf() {
    if constexpr (std::is_same_v<T, engine::GameObject>) return Kind::GameObject;
    if constexpr (std::is_same_v<T, engine::Component>) return Kind::ComponentBase;
    if constexpr (std::is_base_of_v<engine::Component, T>) return Kind::Component;
    if constexpr (requires { T::kScriptableAsset; }) return Kind::ScriptableObject;
    return Kind::Plain;
  }

  AssetType(std::string name, Kind kind, InstanceTest test) : name_(std::move(name)), kind_(kind), test_(test) {}
  std::string name_;
  Kind kind_;
  InstanceTest test_;
};

}  // namespace kestrel::app
