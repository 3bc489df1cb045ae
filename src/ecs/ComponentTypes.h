#pragma once
// Component kinds and their numbering.
//
// - class component: an object of a class derived from ComponentBase, kept by
//   the record under its type index;
// - value component: any other copyable type, kept in the ComponentPool<T> of
//   its type (the record keeps the slot);
// - tag component: a value type with no data (a struct without fields, or
//   with only fields of such structs): only its bit.
//
// Type indices are dense, start at 0 and follow the order of first use. They
// differ from run to run: never store or send them. Registration is explicit:
// a type gets its index on its first IndexOf<T>.

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/ComponentLink.h"
#include "ecs/ComponentBitSet.h"
#include "ecs/EntityId.h"
#include "ecs/PackedId.h"

namespace kestrel::ecs {

/// Base of class components (kept by reference in the record's object map).
class ComponentBase {
 public:
  virtual ~ComponentBase() = default;
};

template <class T>
inline constexpr bool IsClassComponent = std::is_base_of_v<ComponentBase, T> || std::is_polymorphic_v<T>;

namespace detail {

// Brace initialisation tells an aggregate's shape without reflection: a value
// that converts only to empty structs fills the empty leaves (descending into
// non-empty struct members), one that converts to anything fills any element.
struct AnyField {
  template <class T>
  operator T() const;
};
struct AnyEmptyField {
  template <class T>
    requires std::is_empty_v<T>
  operator T() const;
};
template <class T, class Last, size_t... I>
constexpr bool InitsFrom(std::index_sequence<I...>) {
  if constexpr (std::is_void_v<Last>) return requires { T{(static_cast<void>(I), AnyEmptyField{})...}; };
  else return requires { T{(static_cast<void>(I), AnyEmptyField{})..., Last{}}; };
}
// The number of leading elements that empty structs can fill.
template <class T, size_t N = 0>
constexpr size_t EmptyLeaves() {
  if constexpr (N >= 16 || !InitsFrom<T, void>(std::make_index_sequence<N + 1>{})) return N;
  else return EmptyLeaves<T, N + 1>();
}

/// No field at all, or only fields of such structs: every element is an
/// empty leaf and nothing follows them.
template <class T>
constexpr bool Dataless() {
  if constexpr (std::is_empty_v<T>) return true;
  else if constexpr (!std::is_class_v<T> || !std::is_aggregate_v<T> || std::is_polymorphic_v<T>) return false;
  else return !InitsFrom<T, AnyField>(std::make_index_sequence<EmptyLeaves<T>()>{});
}

}  // namespace detail

/// Whether a value type holds no data: a struct without fields, or with only
/// fields of such structs. Specialise to true_type for other shapes that carry none.
template <class T>
struct IsTagComponent : std::bool_constant<detail::Dataless<T>() && !IsClassComponent<T>> {};

/// What the registry needs to know of a type, gathered at compile time.
struct ComponentTypeInfo {
  std::type_index type;
  const char* rawName;
  bool isValueType;
  bool isPrimitive;
  bool zeroSized;
  int alignment;

  template <class T>
  static const ComponentTypeInfo& Of() {
    static const ComponentTypeInfo info{std::type_index(typeid(T)), typeid(T).name(), !IsClassComponent<T>,
                                        std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_enum_v<T>,
                                        IsTagComponent<T>::value, static_cast<int>(alignof(T))};
    return info;
  }
};

/// A component type with the link marks it carries, as the registry scans it.
/// A type marks its links with static member functions returning the marks:
///   static std::vector<ComponentLinkFromAttribute> LinksFrom();
///   static std::vector<ComponentLinkToAttribute> LinksTo();
struct ComponentTypeDeclaration {
  std::type_index type;
  std::vector<ComponentLinkFromAttribute> from;
  std::vector<ComponentLinkToAttribute> to;

  template <class T>
  static ComponentTypeDeclaration Of() {
    ComponentTypeDeclaration d{std::type_index(typeid(T)), {}, {}};
    if constexpr (requires { T::LinksFrom(); }) d.from = T::LinksFrom();
    if constexpr (requires { T::LinksTo(); }) d.to = T::LinksTo();
    return d;
  }
};

class ComponentTypeRegistry {
 public:
  /// Reads the link marks of the component types: a "from" mark links the
  /// named type to the marked one, a "to" mark the marked type to the named
  /// one. A named type that is not among `types` is logged and skipped. Links
  /// of an earlier scan are replaced.
  static void ScanLinks(std::span<const ComponentTypeDeclaration> types);
  /// The types `type` links to, in scan order (none for an unknown type).
  static std::vector<std::type_index> LinksOf(std::type_index type);
  /// The type's index, assigned on first request.
  static int32_t GetIndex(const ComponentTypeInfo& type);
  /// The index of T, asked once and cached per type.
  template <class T>
  static int32_t IndexOf();
  /// The index of an object's own class (how class components are filed).
  static int32_t IndexOfClass(const std::type_info& type);
  /// Whether the type is a tag type: a value type, not primitive, without data.
  static bool IsZeroSized(const ComponentTypeInfo& type);
  /// Whether T holds no data (a tag: only its bit, never a pool slot); cached per type.
  template <class T>
  static bool IsEmpty() {
    static const bool tag = IsZeroSized(ComponentTypeInfo::Of<T>());
    return tag;
  }
  /// The shared mask of one to four distinct component types (value, class
  /// or engine types): the same object for every ordering of one set, of
  /// length largest index + 1. Types new to the registry are numbered in
  /// argument order. Built on the first request; later ones read a cached slot.
  template <class... T>
  static const ComponentBitSet& GetMask();
  /// Natural alignment (1 to 8) of a value type; a class type logs an error and answers 8.
  static int32_t GetAlignment(const ComponentTypeInfo& type);
  /// The shared mask of no component; nobody changes it.
  static const ComponentBitSet& EmptyMask();
  /// Readable name of the type behind an index (for messages); "#<index>" when unknown.
  static std::string NameOf(int32_t index);
  static int32_t Count();
  /// One shared mask per set of indices, whatever their order. Duplicate indices are refused (std::invalid_argument).
  static const ComponentBitSet& MaskOf(std::span<const int32_t> indices);
};

/// Per-type cache of the type index.
template <class T>
struct ComponentType {
  static inline int32_t index = -1;
};

template <class T>
int32_t ComponentTypeRegistry::IndexOf() {
  int32_t& cached = ComponentType<std::remove_cvref_t<T>>::index;
  if (cached < 0) cached = GetIndex(ComponentTypeInfo::Of<std::remove_cvref_t<T>>());
  return cached;
}

template <class... T>
inline constexpr bool AllDistinct = true;
template <class A, class... R>
inline constexpr bool AllDistinct<A, R...> = (!std::is_same_v<A, R> && ...) && AllDistinct<R...>;

template <class... T>
const ComponentBitSet& ComponentTypeRegistry::GetMask() {
  static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4, "a component mask takes one to four types");
  static_assert(AllDistinct<std::remove_cvref_t<T>...>, "a component mask names a type twice");
  // One slot per ordered list; every ordering resolves to the one mask of the set.
  static const ComponentBitSet& mask = []() -> const ComponentBitSet& {
    const int32_t indices[] = {IndexOf<T>()...};  // braced: evaluated in argument order
    return MaskOf(indices);
  }();
  return mask;
}

/// Lowest and highest finite single-precision values, for the scripts.
struct FloatBounds {
  static constexpr float MinValue = -3.40282347e38f;
  static constexpr float MaxValue = 3.40282347e38f;
};

/// A class component holding a list of object keys (the battle code fills it,
/// for instance with the keys of an object's children).
class KeyListComponent : public ComponentBase {
 public:
  std::vector<IdIndexPair> Items;
};

}  // namespace kestrel::ecs
