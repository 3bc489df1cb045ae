#pragma once
// Readable names of C++ types, for messages that name a type.

#include <string>
#include <typeindex>
#include <typeinfo>

namespace kestrel {

/// The demangled name of a type ("kestrel::script::LuaHost").
std::string TypeName(const std::type_info& type);
std::string TypeName(std::type_index type);

template <class T>
std::string TypeName() {
  return TypeName(typeid(T));
}

}  // namespace kestrel
