// The log as the scripts see it: overload groups chosen by argument count and
// type, each operation also under its own name, and the fields `level` and
// `tagPrefixes` readable and assignable on the Log table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "script/exports/Exports.h"
#include "script/binding/Binding.h"

namespace kestrel::script::exports {
namespace {

/// Any script value, turned into text only when the operation writes (so a
/// gated call builds nothing, __tostring included).
struct AnyValue {
  lua_State* L;
  int index;
  std::string Text() const {
    size_t n = 0;
    const char* s = luaL_tolstring(L, index, &n);
    std::string text(s, n);
    lua_pop(L, 1);
    return text;
  }
};

}  // namespace
}  // namespace kestrel::script::exports

namespace kestrel::script::binding {
template <>
struct Stack<exports::AnyValue> {
  static constexpr bool kObject = false;
  static constexpr const char* Name() { return "value"; }
  static bool Check(lua_State*, int) { return true; }
  static exports::AnyValue Get(lua_State* L, int i, const detail::ArgCtx&) { return {L, lua_absindex(L, i)}; }
};
}  // namespace kestrel::script::binding

namespace kestrel::script::exports {
namespace {

using binding::Rest;
using Context = const engine::Object*;
using Text = std::optional<std::string>;

// Tables, functions and userdata as tostring gives them.
std::string TextOf(const LuaValue& v) {
  lua_State* L = v.kind() >= LuaValue::Kind::Table ? v.AsRef().State() : nullptr;
  if (!L) return v.Describe();
  v.Push(L);
  size_t n = 0;
  const char* s = luaL_tolstring(L, -1, &n);
  std::string text(s, n);
  lua_pop(L, 2);
  return text;
}

// Script values as composite-format arguments: numbers keep their kind, so
// "{0:F2}" and "{0:D3}" work as they do for the game's own calls.
std::string FormatWith(std::string_view format, const Rest& rest) {
  std::vector<engine::FormatArg> args;
  args.reserve(rest.values.size());
  for (const LuaValue& v : rest.values) {
    switch (v.kind()) {
      case LuaValue::Kind::Nil: args.emplace_back(nullptr); break;
      case LuaValue::Kind::Boolean: args.emplace_back(v.AsBoolean()); break;
      case LuaValue::Kind::Integer: args.emplace_back(v.AsInteger()); break;
      case LuaValue::Kind::Number: args.emplace_back(v.AsNumber()); break;
      case LuaValue::Kind::String: args.emplace_back(v.AsString()); break;
      default: args.emplace_back(TextOf(v)); break;
    }
  }
  return engine::FormatArgs(format, args.data(), args.size());
}

std::string_view Or(const Text& t) { return t ? std::string_view(*t) : std::string_view(); }

/// Registers `f` under the group's name and under the operation's own name.
template <class F>
void Both(lua_State* L, const char* group, const char* own, F f) {
  binding::Function(L, std::string("Log.") + group, f);
  if (own) binding::Function(L, std::string("Log.") + own, f);
}

int Index(lua_State* L) {
  std::string_view key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
  if (key == "level") {
    lua_pushinteger(L, Log::Level());
  } else if (key == "tagPrefixes") {
    // A copy: the scripts replace the whole list by assigning a new one.
    std::vector<std::string> prefixes = Log::TagPrefixes();
    lua_createtable(L, static_cast<int>(prefixes.size()), 0);
    for (size_t i = 0; i < prefixes.size(); ++i) {
      lua_pushlstring(L, prefixes[i].data(), prefixes[i].size());
      lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int NewIndex(lua_State* L) {
  std::string_view key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
  if (key == "level") {
    int ok = 0;
    lua_Integer v = lua_tointegerx(L, 3, &ok);
    if (!ok || lua_type(L, 3) != LUA_TNUMBER || v < INT32_MIN || v > INT32_MAX)
      return luaL_error(L, "Log.level takes a 32-bit integer, got %s", luaL_typename(L, 3));
    Log::SetLevel(static_cast<int>(v));
    return 0;
  }
  if (key == "tagPrefixes") {
    if (!lua_istable(L, 3)) return luaL_error(L, "Log.tagPrefixes takes a table of strings, got %s",
                                              luaL_typename(L, 3));
    std::vector<std::string> prefixes;
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, 3));
    for (lua_Integer i = 1; i <= n; ++i) {
      if (lua_rawgeti(L, 3, i) != LUA_TSTRING)
        return luaL_error(L, "Log.tagPrefixes[%d] must be a string, got %s", static_cast<int>(i),
                          luaL_typename(L, -1));
      size_t len = 0;
      const char* s = lua_tolstring(L, -1, &len);
      prefixes.emplace_back(s, len);
      lua_pop(L, 1);
    }
    Log::SetTagPrefixes(std::move(prefixes));
    return 0;
  }
  lua_rawset(L, 1);
  return 0;
}

}  // namespace

void OpenLogExports(lua_State* L) {
  // Errors (level >= 1): message | format, args... | context, format, args...
  Both(L, "Error", nullptr, [](AnyValue m) {
    if (Log::Level() >= 1) Log::Error(m.Text());
  });
  Both(L, "Error", "ErrorFormat", [](std::string_view format, Rest args) {
    if (Log::Level() >= 1) Log::Error(FormatWith(format, args));
  });
  Both(L, "Error", "ErrorFormatWithContext", [](Context context, std::string_view format, Rest args) {
    if (Log::Level() >= 1) Log::ErrorFormatWithContext(context, "{0}", FormatWith(format, args));
  });
  // Two texts (never gated), or a tag and a text.
  Both(L, "ErrorConcat", nullptr, [](Text first, Text second) { Log::ErrorConcat(Or(first), Or(second)); });
  Both(L, "ErrorConcat", "ErrorTagged", [](int tag, Text message) { Log::ErrorTagged(tag, Or(message)); });
  // Exceptions: the script's error value, with or without a context.
  Both(L, "Exception", nullptr, [](AnyValue e) { Log::Exception(LuaError(e.Text())); });
  Both(L, "Exception", "ExceptionWithContext",
       [](Context context, AnyValue e) { Log::ExceptionWithContext(context, LuaError(e.Text())); });
  Both(L, "Notice", nullptr, [](AnyValue m) {
    if (Log::Level() >= 2) Log::Notice(m.Text());
  });
  // Warnings and info write only in verbose builds; elsewhere the calls do nothing.
  Both(L, "Warning", nullptr, [](AnyValue m) {
    if (Log::VerboseOn() && Log::Level() >= 3) Log::Warning(m.Text());
  });
  Both(L, "Warning", "WarningFormat", [](std::string_view format, Rest args) {
    if (Log::VerboseOn() && Log::Level() >= 3) Log::Warning(FormatWith(format, args));
  });
  Both(L, "Warning", "WarningFormatWithContext", [](Context context, std::string_view format, Rest args) {
    if (Log::VerboseOn() && Log::Level() >= 3) Log::WarningFormatWithContext(context, "{0}", FormatWith(format, args));
  });
  Both(L, "WarningConcat", nullptr, [](Text first, Text second) { Log::WarningConcat(Or(first), Or(second)); });
  Both(L, "WarningConcat", "WarningTagged", [](int tag, Text message) { Log::WarningTagged(tag, Or(message)); });
  Both(L, "Info", nullptr, [](AnyValue m) {
    if (Log::VerboseOn() && Log::Level() >= 4) Log::Info(m.Text());
  });
  Both(L, "Info", "InfoFormat", [](std::string_view format, Rest args) {
    if (Log::VerboseOn() && Log::Level() >= 4) Log::Info(FormatWith(format, args));
  });
  Both(L, "Info", "InfoWithContext", [](Context context, AnyValue m) {
    if (Log::VerboseOn() && Log::Level() >= 4) Log::InfoWithContext(context, m.Text());
  });
  Both(L, "InfoConcat", nullptr, [](Text first, Text second) { Log::InfoConcat(Or(first), Or(second)); });
  Both(L, "InfoConcat", "InfoTagged", [](int tag, Text message) { Log::InfoTagged(tag, Or(message)); });

  binding::detail::PushPath(L, "Log");
  lua_newtable(L);
  lua_pushcfunction(L, Index);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, NewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

}  // namespace kestrel::script::exports
