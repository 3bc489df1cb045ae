#include "script/LuaHost.h"

#include <lua.hpp>

namespace kestrel::script {

engine::EnumeratorPtr LuaHost::Init() {
  if (!state_) {
    state_ = luaL_newstate();
    luaL_openlibs(state_);
  }
  return nullptr;
}

void LuaHost::Release() {
  if (state_) {
    lua_close(state_);
    state_ = nullptr;
  }
}

}  // namespace kestrel::script
