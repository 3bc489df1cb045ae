#include "app/session/SessionHooks.h"

#include "app/session/ErrorCodeHints.h"
#include "app/session/LobbyLatency.h"
#include "app/session/LoginManager.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetSend.h"

namespace kestrel::app {

void InstallSessionHooks() {
  net::NetSend::SetSignedInSource([] { return LoginManager::GetInstance().GetState() == LoginManager::kSignedIn; });
  ErrorCodeHints::Install();
  net::LobbyConnectionManager::GetInstance().SetKeepAliveSentHook(
      [](double now) { LobbyLatency::GetInstance().SetSendTime(now); });
}

}  // namespace kestrel::app
