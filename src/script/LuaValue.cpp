/*
 * Carries values between C++ and the Lua stack: FromStack copies a value in, Push puts it back,
 * and the typed reads throw when the kind does not fit. Plain values are stored directly, while
 * tables, functions and other objects stay in Lua behind a LuaRef. Code that switches on
 * v_.index() depends on the order of the variant's alternatives in the header.
 */
#include "script/LuaValue.h"

#include <lua.hpp>

#include "script/LuaError.h"

namespace kestrel::script {

LuaValue::LuaValue(LuaRef r) {
  // A null reference leaves the variant empty, so it is an ordinary nil from the start.
  if (!r.IsNull()) v_ = std::move(r);
}

LuaValue::Kind LuaValue::kind() const {
  switch (v_.index()) {
    case 0: return Kind::Nil;
    case 1: return Kind::Boolean;
    case 2: return Kind::Integer;
    case 3: return Kind::Number;
    case 4: return Kind::String;
    default: break;
  }
  // The type is asked anew each time, so a stored reference turns into Nil once its environment is
  // gone.
  const LuaRef& r = std::get<LuaRef>(v_);
  switch (r.Type()) {
    case LUA_TNIL: return Kind::Nil;
    case LUA_TTABLE: return Kind::Table;
    case LUA_TFUNCTION: return Kind::Function;
    case LUA_TUSERDATA: return Kind::Userdata;
    default: return Kind::Other;
  }
}

bool LuaValue::Truthy() const {
  if (IsNil()) return false;
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  // As in Lua, 0 and the empty string count as true.
  return true;
}

bool LuaValue::AsBoolean() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  throw InvalidCastError("a " + Describe() + " value is not a boolean");
}

int64_t LuaValue::AsInteger() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return *i;
  if (auto* d = std::get_if<double>(&v_)) {
    lua_Integer n;
    // The range check rejects NaN and values such as 2^63 before the conversion; comparing back
    // rejects fractions. So 3.0 gives 3, while 3.5 truncates to 3, differs from 3.0 and throws.
    if (lua_numbertointeger(*d, &n) && static_cast<double>(n) == *d) return n;
  }
  throw InvalidCastError("a " + Describe() + " value is not an integer");
}

double LuaValue::AsNumber() const {
  // Integers beyond 2^53 in magnitude can lose their low digits here.
  if (auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v_)) return *d;
  throw InvalidCastError("a " + Describe() + " value is not a number");
}

const std::string& LuaValue::AsString() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  throw InvalidCastError("a " + Describe() + " value is not a string");
}

const LuaRef& LuaValue::AsRef() const {
  if (auto* r = std::get_if<LuaRef>(&v_)) return *r;
  throw InvalidCastError("a " + Describe() + " value is not a script object");
}

void LuaValue::Push(lua_State* L) const {
  switch (v_.index()) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushboolean(L, std::get<bool>(v_)); break;
    case 2: lua_pushinteger(L, std::get<int64_t>(v_)); break;
    case 3: lua_pushnumber(L, std::get<double>(v_)); break;
    case 4: {
      const auto& s = std::get<std::string>(v_);
      // The explicit length keeps zero bytes inside the string.
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    default: std::get<LuaRef>(v_).Push(L); break;
  }
}

LuaValue LuaValue::FromStack(lua_State* L, int index) {
  // Switching on the actual type keeps the string "10" a string, although Lua could convert it to
  // a number.
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL: return {};
    case LUA_TBOOLEAN: return LuaValue(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
      // Lua's two number subtypes stay apart, so 2 is pushed back as an integer and 2.0 as a
      // float.
      if (lua_isinteger(L, index)) return LuaValue(static_cast<int64_t>(lua_tointeger(L, index)));
      return LuaValue(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      size_t len = 0;
      const char* s = lua_tolstring(L, index, &len);
      // The bytes are copied because Lua's pointer is only good while the string is alive in the
      // state.
      return LuaValue(std::string(s, len));
    }
    default: return LuaValue(LuaRef::FromStack(L, index));
  }
}

std::string LuaValue::Describe() const {
  switch (kind()) {
    case Kind::Nil: return "nil";
    case Kind::Boolean: return std::get<bool>(v_) ? "true" : "false";
    case Kind::Integer: return std::to_string(std::get<int64_t>(v_));
    // std::to_string writes six decimals, so 1.5 reads "1.500000".
    case Kind::Number: return std::to_string(std::get<double>(v_));
    case Kind::String: return "string";
    case Kind::Table: return "table";
    case Kind::Function: return "function";
    case Kind::Userdata: return "userdata";
    case Kind::Other: return "script object";
  }
  return "value";
}

}  // namespace kestrel::script
