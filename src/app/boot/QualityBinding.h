#pragma once
// The quality module as the scripts reach it.

struct lua_State;

namespace kestrel::app {

void OpenQualityBinding(lua_State* L);

}  // namespace kestrel::app
