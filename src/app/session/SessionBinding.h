#pragma once
// What the scripts see of the lobby-side session code: the game application
// hub, the game flow, the login manager, the party slots, the confirm roster,
// the result-code hints, the shared names and the lobby endpoint; and (the
// second function) the local reminders, the layout files and store, the
// match teams and the player team index; and (the third) the server clock
// with its timers, the data registry and its change notices; and the match
// flow's lobby requests, skin loadouts and voice bridge; and the server-data
// managers (activities, reward track, loadouts, timed prompts, seen flags).

struct lua_State;

namespace kestrel::app {

void OpenSessionBinding(lua_State* L);
void OpenLocalDataBinding(lua_State* L);
void OpenSessionDataBinding(lua_State* L);
void OpenPlayerDataBinding(lua_State* L);
void OpenMatchFlowBinding(lua_State* L);
void OpenServerDataBinding(lua_State* L);

}  // namespace kestrel::app
