#pragma once
// The script-driven widgets: CountdownButton (StartOn, FinishOn, SetCount and
// its state and callbacks), the click binder, the event relay, the command
// runner, the position blend's blend and ItemIdView's SetId.

struct lua_State;

namespace kestrel::ui {

/// Opens the engine exports first (the widgets derive from Behaviour).
void OpenWidgetsBinding(lua_State* L);

}  // namespace kestrel::ui
