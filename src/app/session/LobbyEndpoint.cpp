/*
 * Holds one process-wide host and port and passes them to the lobby connection manager when asked
 * to connect.
 */
#include "app/session/LobbyEndpoint.h"

#include <utility>

#include "core/Log.h"
#include "net/lobby/LobbyConnectionManager.h"

namespace kestrel::app {

namespace {
struct Endpoint {
  std::string host;
  int port = 0;
};
Endpoint& E() {
  // Created on first use, so Set works even during the start-up of other static objects.
  static Endpoint e;
  return e;
}
}  // namespace

void LobbyEndpoint::Set(std::string host, int port) { E() = {std::move(host), port}; }
void LobbyEndpoint::Clear() { E() = {}; }
bool LobbyEndpoint::IsSet() { return !E().host.empty() && E().port > 0; }

bool LobbyEndpoint::Connect() {
  // An empty host or a port of 0 or less stops here, before the connection manager is touched.
  if (!IsSet()) {
    Log::Notice("No lobby server is configured; the lobby is not contacted");
    return false;
  }
  net::LobbyConnectionManager::GetInstance().Connect(E().host, E().port);
  return true;
}

}  // namespace kestrel::app
