/*
 * Carries lobby messages and integer lists over to Lua. A message is encoded to bytes and decoded
 * again by the scripts' own Lobby table, so later changes on either side do not reach the other.
 * The stack work runs inside the environment's Protected call, and each such block pops what it
 * pushed.
 */
#include "app/session/ScriptValues.h"

#include <lua.hpp>

#include <string>

#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/TaggedMessage.h"
#include "script/LuaCallbacks.h"
#include "script/LuaEnv.h"
#include "script/LuaHost.h"

namespace kestrel::app {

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
      // The stack holds Lobby, the type's table and the result: the result replaces Lobby and the
      // pop drops the type's table, which leaves one value.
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

script::LuaValue ScriptMessage(const net::TaggedMessage* message) {
  script::LuaEnv* env = script::LuaHost::GetInstance().GetEnv();
  if (!env || !message) return {};
  script::LuaValue value;
  env->Protected([&](lua_State* L) {
    PushCopy(L, message);
    value = script::LuaValue::FromStack(L, -1);
    lua_pop(L, 1);
  });
  return value;
}

script::LuaValue ScriptIntegers(const std::vector<int64_t>& values) {
  script::LuaArgs args(values.begin(), values.end());
  return script::LuaCallbacks::ArrayOf(args);
}

script::LuaValue ScriptMessageArray(const std::vector<const net::TaggedMessage*>& messages) {
  script::LuaEnv* env = script::LuaHost::GetInstance().GetEnv();
  if (!env) return {};
  script::LuaValue value;
  env->Protected([&](lua_State* L) {
    lua_createtable(L, static_cast<int>(messages.size()), 0);
    lua_Integer k = 1;
    for (const net::TaggedMessage* m : messages) {
      PushCopy(L, m);
      // A null message stores nil but still uses up its index: {m, null, n} fills slots 1 and 3.
      lua_rawseti(L, -2, k++);
    }
    value = script::LuaValue::FromStack(L, -1);
    lua_pop(L, 1);
  });
  return value;
}

}  // namespace kestrel::app
