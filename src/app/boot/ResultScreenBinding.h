#pragma once
// The battle result screen as the scripts open it: with the lobby's held
// result record, and what it shows (outcome, scores, side, reward lines).

struct lua_State;

namespace kestrel::app {

void OpenResultScreenBinding(lua_State* L);

}  // namespace kestrel::app
