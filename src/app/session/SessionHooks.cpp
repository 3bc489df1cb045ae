#include "app/session/SessionHooks.h"

#include "app/session/ErrorCodeHints.h"
#include "app/session/LoginManager.h"
#include "net/lobby/NetSend.h"

namespace kestrel::app {

void InstallSessionHooks() {
  net::NetSend::SetSignedInSource([] { return LoginManager::GetInstance().GetState() == LoginManager::kSignedIn; });
  ErrorCodeHints::Install();
}

}  // namespace kestrel::app
