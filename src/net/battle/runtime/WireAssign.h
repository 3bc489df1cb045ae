#pragma once
// Filling a wire field from a parsed value (the message test tools): a number
// field takes exactly its own number type, a bool field a bool, a text field a
// text. An optional field becomes present. Anything else is refused.

#include <optional>
#include <string>
#include <variant>

#include "core/TypeDescription.h"
#include "net/battle/runtime/NetTypes.h"

namespace kestrel::net {

template <class V>
bool AssignWire(NetNumber<V>& field, const TextValue& value) {
  if constexpr (std::is_same_v<V, int32_t> || std::is_same_v<V, uint32_t> || std::is_same_v<V, int64_t> ||
                std::is_same_v<V, uint64_t> || std::is_same_v<V, float> || std::is_same_v<V, double>) {
    const V* v = std::get_if<V>(&value);
    if (v == nullptr) return false;
    field = NetNumber<V>(*v);
    return true;
  } else {
    return false;
  }
}

inline bool AssignWire(NetBool& field, const TextValue& value) {
  const bool* v = std::get_if<bool>(&value);
  if (v == nullptr) return false;
  field = NetBool(*v);
  return true;
}

inline bool AssignWire(NetString& field, const TextValue& value) {
  const std::string* v = std::get_if<std::string>(&value);
  if (v == nullptr) return false;
  field = NetString(*v);
  return true;
}

template <class T>
bool AssignWire(std::optional<T>& field, const TextValue& value) {
  T fresh{};
  if (!AssignWire(fresh, value)) return false;
  field = std::move(fresh);
  return true;
}

}  // namespace kestrel::net
