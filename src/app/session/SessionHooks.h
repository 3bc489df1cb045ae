#pragma once
// The hooks the lobby-side session code fills in the layers below: the send
// facade's signed-in source (login state 5 lets queued lobby messages go out),
// the result-code hint of the session and server-data managers, the
// keep-alive send stamp of the lobby latency, and the binding of the local
// reminders' script functions whenever the script callbacks are fetched.

namespace kestrel::app {

void InstallSessionHooks();

}  // namespace kestrel::app
