#pragma once
// The battle's loading as the scripts reach it: the load sequence (made
// empty, filled with the battle's steps, ticked by the script until its
// Update answers true) and the main game's start of a battle's loading.

struct lua_State;

namespace kestrel::app {

void OpenBattleLoadBinding(lua_State* L);

}  // namespace kestrel::app
