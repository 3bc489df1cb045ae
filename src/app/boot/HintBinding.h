#pragma once
// The hint system as the scripts see it: the hint center's operations with
// their defaults (as overloads by argument count), the request records, and
// the two handlers a script view makes for its hint canvas.

struct lua_State;

namespace kestrel::app {

void OpenHintBinding(lua_State* L);

}  // namespace kestrel::app
