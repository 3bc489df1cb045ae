#pragma once
// The hooks the lobby-side session code fills in the layers below: the send
// facade's signed-in source (login state 5 lets queued lobby messages go out)
// and the result-code hint of the session and server-data managers.

namespace kestrel::app {

void InstallSessionHooks();

}  // namespace kestrel::app
