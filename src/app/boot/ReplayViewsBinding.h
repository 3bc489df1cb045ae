#pragma once
// The replay views as the scripts open them: whether a replay is on the
// screen, whom it follows, and the two views' open records (the image view's
// title and followed player, the track view's values), each with the script's
// own test of when the replay is over.

struct lua_State;

namespace kestrel::app {

void OpenReplayViewsBinding(lua_State* L);

}  // namespace kestrel::app
