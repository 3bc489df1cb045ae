#pragma once
// The red-dot trackers for the scripts: NewItemTracker.GetInstance() with its
// eleven script operations, its five change callbacks (assign a function or
// nil) and ScriptValue; LadderRewardTracker.GetInstance() with Init, Release
// and Refresh.

struct lua_State;

namespace kestrel::app {

void OpenTrackerBinding(lua_State* L);

}  // namespace kestrel::app
