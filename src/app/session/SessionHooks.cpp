#include "app/session/SessionHooks.h"

#include <exception>
#include <string>

#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "app/boot/AppContext.h"
#include "app/boot/SceneFlow.h"
#include "app/boot/ScriptEvents.h"
#include "app/session/ErrorCodeHints.h"
#include "app/session/LobbyLatency.h"
#include "app/session/LoginManager.h"
#include "app/session/NotificationScheduler.h"
#include "core/Log.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetSend.h"
#include "script/LuaCallbacks.h"
#include "session/AppHooks.h"

namespace kestrel::app {

void InstallSessionHooks() {
  net::NetSend::SetSignedInSource([] { return LoginManager::GetInstance().GetState() == LoginManager::kSignedIn; });
  ErrorCodeHints::Install();
  session::AppHooks::SetScriptEventSender(
      [](std::string_view name, const script::LuaArgs& values) { return GameApp::GetInstance().SendScriptEvent(name, values); });
  // A player value of 5 or 3 tells the scripts that the player came online or went offline.
  session::AppHooks::SetValueNotifier([](int value) { ScriptNotifier::OnStatusChanged(value); });
  session::AppHooks::SetFlowStateSource([] { return GameApp::GetInstance().GetFlowState(); });
  session::AppHooks::SetMatchFlowHooks({[](int state) { SceneFlow::GetInstance().SwitchTo(state); },
                                        [] { GameFlow::GetInstance().HideFixedView(); },
                                        [] { return &AppContext::GetInstance().GetTeamRegistry(); }});
  net::LobbyConnectionManager::GetInstance().SetKeepAliveSentHook(
      [](double now) { LobbyLatency::GetInstance().SetSendTime(now); });
  // The reminders bind their script functions whenever the script callbacks are fetched.
  static int reminderHook = 0;
  if (reminderHook != 0) script::LuaCallbacks::RemoveInitHook(reminderHook);
  reminderHook = script::LuaCallbacks::AddInitHook([] {
    NotificationScheduler& reminders = NotificationScheduler::GetInstance();
    reminders.BindScripts();
    try {
      reminders.Refresh();
    } catch (const std::exception& e) {
      Log::Error(std::string("Refreshing the local reminders' texts failed: ") + e.what());
    }
  });
}

}  // namespace kestrel::app
