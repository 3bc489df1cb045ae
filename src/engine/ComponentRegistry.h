#pragma once
// Component types by name: the factory behind AddComponent(name), lookups by
// type name, serialized assets and the copier Instantiate uses.
//
//   ComponentRegistry::Register<Health>("Health");

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

namespace kestrel::engine {

class Component;

class ComponentRegistry {
 public:
  struct Entry {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;              // null for abstract types
    std::function<std::unique_ptr<Component>(const Component&)> copy;  // null for non-copyable types
    bool (*isInstance)(const Component*) = nullptr;
  };

  /// Registers (or re-registers) T under `name`.
  template <class T>
  static void Register(std::string name) {
    Entry e;
    e.name = std::move(name);
    e.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      e.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
      e.copy = [](const Component& c) { return std::unique_ptr<Component>(new T(static_cast<const T&>(c))); };
    }
    e.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    Add(std::move(e));
  }

  static const Entry* Find(std::string_view name);
  static const Entry* Find(std::type_index type);
  /// A new component of the named type, or null (with an error) when unknown or abstract.
  static std::unique_ptr<Component> Create(std::string_view name);
  /// The registered name of a type, else its unqualified class name.
  static std::string NameOf(std::type_index type);

 private:
  static void Add(Entry e);
};

}  // namespace kestrel::engine
