/*
 * Two overload sets, PushValue and ReadValue, carry battle wire types to and from the Lua stack.
 * The C++ type selects the overload, and optionals and lists call back into the same set for what
 * they hold, so nested shapes convert recursively. The list code relies on PushValue leaving
 * exactly one value on top of the stack.
 */
#pragma once
// Battle wire values as script values, for the generated binding: numbers
// and enumerations as integers, floats as numbers, texts as strings, records
// as their Battle.<Type> objects and lists as sequence tables. Records and
// lists cross as copies in both directions, so no script value points into a
// message's storage; an absent optional field is nil, and nil clears one.

#include <memory>
#include <optional>
#include <type_traits>

#include "net/battle/runtime/NetTypes.h"
#include "script/exports/SchemaMembers.h"

namespace kestrel::script::exports {

// The two exclusions keep single-value wrappers and lists out even if they have a TypeName and
// AppendText, so the record overloads do not compete with the overloads written for those shapes.
template <class T>
concept BattleRecord = requires { T::TypeName; } && requires(const T& t, std::string& s) { t.AppendText(s); } &&
                       !requires(const T& t) { t.value; } && !requires(const T& t) { t.GetCount(); };

// ------------------------------------------------------------ values out

template <class V>
void PushValue(lua_State* L, const net::NetNumber<V>& v) {
  if constexpr (std::is_floating_point_v<V>) {
    Push(L, static_cast<float>(v.value));
  } else {
    // A uint64_t above the signed range changes sign here: 2^64-1 is pushed as -1, and the cast in
    // ReadValue turns -1 back into 2^64-1.
    Push(L, static_cast<int64_t>(v.value));
  }
}
inline void PushValue(lua_State* L, const net::NetBool& v) { Push(L, v.value); }
template <class V>
void PushValue(lua_State* L, const net::NetVarNumber<V>& v) {
  Push(L, static_cast<int64_t>(v.value));
}
template <class W, class E>
void PushValue(lua_State* L, const net::NetEnum<W, E>& v) {
  Push(L, static_cast<int64_t>(v.value));
}
inline void PushValue(lua_State* L, const net::NetString& v) { Push(L, v.value); }
template <BattleRecord R>
void PushValue(lua_State* L, const R& r) {
  PushShared(L, std::make_shared<R>(r));
}
template <class T>
void PushValue(lua_State* L, const std::optional<T>& v) {
  if (v) {
    PushValue(L, *v);
  } else {
    lua_pushnil(L);
  }
}
template <class T>
void PushValue(lua_State* L, const net::NetArray<T>& list) {
  lua_createtable(L, list.GetCount(), 0);
  lua_Integer k = 1;
  for (const T& e : list) {
    PushValue(L, e);
    // The element is on top, so the list table sits at -2. lua_rawseti pops the element, which
    // leaves the table on top for the next round and as the result.
    lua_rawseti(L, -2, k++);
  }
}
template <class T, size_t N>
void PushValue(lua_State* L, const net::NetFixedArray<T, N>& list) {
  lua_createtable(L, static_cast<int>(N), 0);
  for (size_t k = 0; k < N; ++k) {
    PushValue(L, list.items[k]);
    // Shifts to Lua's counting: items[0] goes to index 1 and items[N-1] to index N.
    lua_rawseti(L, -2, static_cast<lua_Integer>(k + 1));
  }
}

// ------------------------------------------------------------- values in
// Each raises a Lua argument error naming the member when the value does not fit.

template <class V>
void ReadValue(lua_State* L, int i, const ArgCtx& c, net::NetNumber<V>& out) {
  if constexpr (std::is_floating_point_v<V>) {
    out.value = static_cast<V>(ReadFloat(L, i, c));
  } else {
    out.value = static_cast<V>(ReadInt64(L, i, c));
  }
}
inline void ReadValue(lua_State* L, int i, const ArgCtx& c, net::NetBool& out) { out.value = ReadBool(L, i, c); }
template <class V>
void ReadValue(lua_State* L, int i, const ArgCtx& c, net::NetVarNumber<V>& out) {
  out.SetValue(ReadInt64(L, i, c));
}
template <class W, class E>
void ReadValue(lua_State* L, int i, const ArgCtx& c, net::NetEnum<W, E>& out) {
  out.value = static_cast<int32_t>(ReadInt64(L, i, c));
}
inline void ReadValue(lua_State* L, int i, const ArgCtx& c, net::NetString& out) { out.value = ReadString(L, i, c); }
template <BattleRecord R>
void ReadValue(lua_State* L, int i, const ArgCtx& c, R& out) {
  const R* r = binding::Stack<R*>::Get(L, i, c);
  // A null pointer is refused under the record's registered class name, so the copy below has an
  // object to read.
  if (!r) binding::detail::ArgError(L, i, c, binding::InfoOf<R>().name.c_str());
  out = *r;
}
template <class T>
void ReadValue(lua_State* L, int i, const ArgCtx& c, std::optional<T>& out) {
  if (lua_isnoneornil(L, i)) {
    out.reset();
    return;
  }
  // Reading into a local first means that a value which raises an error leaves the old content of
  // the optional in place.
  T value{};
  ReadValue(L, i, c, value);
  out = std::move(value);
}
template <class T>
void ReadValue(lua_State* L, int i, const ArgCtx& c, net::NetArray<T>& out) {
  if (lua_type(L, i) != LUA_TTABLE) binding::detail::ArgError(L, i, c, "table");
  // Each element is pushed on top of the stack, so a relative index such as -1 would then name the
  // element instead of the table.
  i = lua_absindex(L, i);
  // The raw length fixes the element count and ignores any __len metamethod; an empty table gives
  // an empty list.
  std::vector<T> items(static_cast<size_t>(lua_rawlen(L, i)));
  for (size_t k = 0; k < items.size(); ++k) {
    lua_rawgeti(L, i, static_cast<lua_Integer>(k + 1));
    ReadValue(L, lua_gettop(L), c, items[k]);
    lua_pop(L, 1);
  }
  // The list is replaced only after every element has been read, so an error part way leaves the
  // old one.
  out = net::NetArray<T>(std::move(items));
}
template <class T, size_t N>
void ReadValue(lua_State* L, int i, const ArgCtx& c, net::NetFixedArray<T, N>& out) {
  // The length must match exactly: with N = 3, tables of two or four values are both refused.
  if (lua_type(L, i) != LUA_TTABLE || lua_rawlen(L, i) != N) binding::detail::ArgError(L, i, c, "table of N values");
  i = lua_absindex(L, i);
  for (size_t k = 0; k < N; ++k) {
    lua_rawgeti(L, i, static_cast<lua_Integer>(k + 1));
    ReadValue(L, lua_gettop(L), c, out.items[k]);
    lua_pop(L, 1);
  }
}

}  // namespace kestrel::script::exports
