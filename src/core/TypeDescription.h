#pragma once
// Descriptions of the program's own generated types (the lobby and battle
// message families), for tools that list types and fill their members from
// text: namespaces, names, public members and their value types.
//
// Objects are handled as untyped pointers to the family's base (TaggedMessage
// for lobby types, IBattleMessage for battle messages, the record itself for a
// plain record), so a description never needs the concrete C++ type.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kestrel {

/// A value parsed from text, of one of the types a member can be filled with.
using TextValue = std::variant<bool, int32_t, uint32_t, int64_t, uint64_t, float, double, std::string>;

enum class TypeShape : uint8_t { Class, Interface, Value };

struct MemberDescription {
  const char* name;
  /// The full name of the member's value type ("int64", "string", "NetS32", a record name ...).
  const char* typeName;
  /// Declared by a base type (listed for completeness; tools usually skip them).
  bool inherited = false;
  /// Stores the value into the member of the object; false when the member is
  /// read-only or cannot hold that alternative. Null for read-only members.
  bool (*assign)(void* object, const TextValue& value) = nullptr;
  /// The member inside the object (records and bodies held by value); null otherwise.
  void* (*address)(void* object) = nullptr;
};

struct TypeDescription {
  const char* ns;
  /// Namespace, '.', then the outer type names and the type's own name joined by '+'.
  const char* fullName;
  const char* name;
  TypeShape shape;
  std::span<const char* const> interfaces;
  std::span<const MemberDescription> properties;
  std::span<const MemberDescription> fields;
  /// A new object by its parameterless constructor, as a pointer to the family
  /// base (see above); null when the type has none.
  std::shared_ptr<void> (*create)() = nullptr;

  const MemberDescription* FindProperty(std::string_view member) const {
    for (const auto& p : properties)
      if (member == p.name) return &p;
    return nullptr;
  }
  const MemberDescription* FindField(std::string_view member) const {
    for (const auto& f : fields)
      if (member == f.name) return &f;
    return nullptr;
  }
  bool Implements(std::string_view interfaceName) const {
    for (const char* i : interfaces)
      if (interfaceName == i) return true;
    return false;
  }
};

}  // namespace kestrel
