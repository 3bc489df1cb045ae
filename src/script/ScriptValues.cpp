#include "script/ScriptValues.h"

#include <lua.hpp>

#include <string>

#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/TaggedMessage.h"
#include "script/LuaCallbacks.h"
#include "script/LuaEnv.h"
#include "script/LuaHost.h"

namespace kestrel::script {

namespace {

// Pushes a copy of the message (nil for none or an unknown type); one value on the stack either way.
void PushCopy(lua_State* L, const net::TaggedMessage* message) {
  if (!message) {
    lua_pushnil(L);
    return;
  }
  const std::string type = net::LobbyMessageFactory::NameOf(*message);
  const std::vector<uint8_t> bytes = const_cast<net::TaggedMessage*>(message)->EncodeToBytes();
  lua_getglobal(L, "Lobby");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, type.c_str());
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, "Decode");
      lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
      lua_call(L, 1, 1);
      lua_replace(L, -3);
      lua_pop(L, 1);
      return;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  lua_pushnil(L);
}

}  // namespace

LuaValue ScriptMessage(const net::TaggedMessage* message) {
  LuaEnv* env = LuaHost::GetInstance().GetEnv();
  if (!env || !message) return {};
  LuaValue value;
  env->Protected([&](lua_State* L) {
    PushCopy(L, message);
    value = LuaValue::FromStack(L, -1);
    lua_pop(L, 1);
  });
  return value;
}

LuaValue ScriptIntegers(const std::vector<int64_t>& values) {
  LuaArgs args(values.begin(), values.end());
  return LuaCallbacks::ArrayOf(args);
}

LuaValue ScriptMessageArray(const std::vector<const net::TaggedMessage*>& messages) {
  LuaEnv* env = LuaHost::GetInstance().GetEnv();
  if (!env) return {};
  LuaValue value;
  env->Protected([&](lua_State* L) {
    lua_createtable(L, static_cast<int>(messages.size()), 0);
    lua_Integer k = 1;
    for (const net::TaggedMessage* m : messages) {
      PushCopy(L, m);
      lua_rawseti(L, -2, k++);
    }
    value = LuaValue::FromStack(L, -1);
    lua_pop(L, 1);
  });
  return value;
}

std::optional<std::vector<int64_t>> IntegersOf(const LuaValue& value) {
  if (!value.IsTable()) return std::nullopt;
  const LuaRef& t = value.AsRef();
  LuaEnv* env = LuaEnv::FromState(t.State());
  if (!env) return std::nullopt;
  std::vector<int64_t> out;
  bool fits = true;
  env->Protected([&](lua_State* L) {
    t.Push(L);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
    for (lua_Integer i = 1; i <= n && fits; ++i) {
      lua_rawgeti(L, -1, i);
      if (lua_isinteger(L, -1)) {
        out.push_back(lua_tointeger(L, -1));
      } else {
        fits = false;
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  });
  if (!fits) return std::nullopt;
  return out;
}

}  // namespace kestrel::script
