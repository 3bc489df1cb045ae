/*
 * Connects the session and network layers to the application by handing them small callables, so
 * that they can reach the login, flow, voice and reminder singletons without including the
 * application's headers. The lambdas look up their targets when called, not when installed. Two
 * groups of hooks are collected in a struct and handed over in one go. The last step registers a
 * hook that binds script functions anew whenever the script callbacks are fetched.
 */
#include "app/session/SessionHooks.h"

#include <exception>
#include <string>

#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "app/boot/AppContext.h"
#include "app/boot/ClientSettings.h"
#include "app/boot/SceneFlow.h"
#include "util/TeamRegistry.h"
#include "app/boot/ScriptEvents.h"
#include "app/session/ErrorCodeHints.h"
#include "app/session/LobbyLatency.h"
#include "app/session/LoginManager.h"
#include "battle/match/BattleScriptModule.h"
#include "battle/match/PlayerFlags.h"
#include "battle/match/SkinLoadoutManager.h"
#include "battle/match/VoiceChatBridge.h"
#include "app/session/NotificationScheduler.h"
#include "update/HttpRequestHelper.h"
#include "session/ServerDataManagers.h"
#include "core/Log.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetSend.h"
#include "script/LuaCallbacks.h"
#include "script/reddot/RedDotTree.h"
#include "session/AppHooks.h"
#include "session/TimedPromptQueue.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::app {

void InstallSessionHooks() {
  // The state is read at each query, so signing in or out needs no new call here. Every state
  // other than kSignedIn counts as not signed in.
  net::NetSend::SetSignedInSource([] { return LoginManager::GetInstance().GetState() == LoginManager::kSignedIn; });
  ErrorCodeHints::Install();
  session::AppHooks::SetScriptEventSender(
      [](std::string_view name, const script::LuaArgs& values) { return GameApp::GetInstance().SendScriptEvent(name, values); });
  // A player value of 5 or 3 tells the scripts that the player came online or went offline.
  session::AppHooks::SetValueNotifier([](int value) { ScriptNotifier::OnStatusChanged(value); });
  session::AppHooks::SetFlowStateSource([] { return GameApp::GetInstance().GetFlowState(); });
  session::AppHooks::SetRestartHook([] { GameApp::GetInstance().Restart(); });
  session::AppHooks::SetVoiceAvailableSource([] { return battle::VoiceChatBridge::GetInstance().IsEnabled(); });
  session::AppHooks::SetVoiceVolumeHook([](int which, int value) {
    battle::VoiceChatBridge& voice = battle::VoiceChatBridge::GetInstance();
    // Only 0 selects the first volume; any other number, such as 2 or -1, sets the second.
    if (which == 0) {
      voice.SetVoiceVolumeA(value);
    } else {
      voice.SetVoiceVolumeB(value);
    }
  });
  session::AppHooks::SetReminderHook([](int kind, bool on) { NotificationScheduler::GetInstance().SetKindEnabled(kind, on); });
  session::AppHooks::MatchFlowHooks match;
  match.switchSceneFlow = [](int state) { SceneFlow::GetInstance().SwitchTo(state); };
  match.hideFixedView = [] { GameFlow::GetInstance().HideFixedView(); };
  // The pointer leads to the registry held by the application context, so the receiver must not
  // delete it.
  match.teamRegistry = [] { return &AppContext::GetInstance().GetTeamRegistry(); };
  match.setHoldFlag = [](bool hold) { GameFlow::GetInstance().SetHoldFlag(hold); };
  match.matchAssigned = [] { GameFlow::GetInstance().OnMatchAssigned(); };
  match.lobbyMachineBusy = [] { return GameFlow::GetInstance().IsLobbyMachineBusy(); };
  match.stepLobbyMachine = [](int step) { GameFlow::GetInstance().StepLobbyMachine(step); };
  // The application context's team table, rebuilt from the current match's sides.
  match.refreshTeams = [] { AppContext::GetInstance().GetTeamRegistry().RefreshFromRoom(); };
  match.setLoginTexts = [](const std::string& first, const std::string& second) {
    LoginManager& login = LoginManager::GetInstance();
    // An empty text means "leave as it is": ("", "t1") changes the token and keeps the account.
    // Neither can be cleared through this hook.
    if (!first.empty()) login.SetAccount(first);
    if (!second.empty()) login.SetToken(second);
  };
  // The struct is moved away here, so a further match hook has to be assigned above this line.
  session::AppHooks::SetMatchFlowHooks(std::move(match));
  session::AppHooks::ServerDataHooks serverData;
  serverData.showHint = [](int hintId) { ui::HintCenter::Show(hintId); };
  serverData.optionValue = [](const std::string& name) -> std::optional<int64_t> {
    const auto& values = battle::PlayerFlagTable::GetInstance().Values();
    auto it = values.find(name);
    // A name that is not in the table gives nullopt, which lets the caller tell it from a stored
    // 0.
    return it == values.end() ? std::nullopt : std::optional<int64_t>(it->second);
  };
  serverData.noticesHeld = [] { return battle::BattleScriptModule::GetInstance().GetHoldNotices(); };
  serverData.registerBadge = [](const std::string& path) { script::RedDotTree::GetInstance().GetOrCreate(path); };
  serverData.unregisterBadge = [](const std::string& path) { script::RedDotTree::GetInstance().Remove(path); };
  serverData.setBadge = [](const std::string& path, bool marked, int count) {
    script::RedDotTree::GetInstance().SetState(path, marked, count);
  };
  session::AppHooks::SetServerDataHooks(std::move(serverData));
  // The region report: one request, no body, no answer awaited.
  session::RegionListHandler::SetReportSender([](const std::string& address, int timeoutMs) {
    HttpRequestHelper::Request(address, nullptr, timeoutMs);
  });
  session::RegionListHandler::SetReportBase([]() -> std::string {
    engine::Ref<ClientSettings> settings = AppContext::GetInstance().GetSettings();
    // Without settings the base is an empty text. They are fetched at each call, so settings that
    // arrive after the installation are still used.
    return settings ? settings->Text11 : std::string();
  });
  net::LobbyConnectionManager::GetInstance().SetKeepAliveSentHook(
      [](double now) { LobbyLatency::GetInstance().SetSendTime(now); });
  // The reminders, the skin loadouts and the voice bridge bind their script functions whenever the script
  // callbacks are fetched (the voice bridge also applies the stored volumes then).
  static int reminderHook = 0;
  // Without the removal, a second installation would leave two hooks, and each fetch would run all
  // the binding below twice.
  if (reminderHook != 0) script::LuaCallbacks::RemoveInitHook(reminderHook);
  reminderHook = script::LuaCallbacks::AddInitHook([] {
    battle::SkinLoadoutManager::GetInstance().FetchScriptFunctions();
    session::TimedPromptQueue::GetInstance().BindScriptFunctions();
    battle::VoiceChatBridge::GetInstance().Initialise();
    NotificationScheduler& reminders = NotificationScheduler::GetInstance();
    // The binding precedes Refresh, so that the texts are refreshed with the functions just
    // fetched.
    reminders.BindScripts();
    try {
      reminders.Refresh();
    } catch (const std::exception& e) {
      Log::Error(std::string("Refreshing the local reminders' texts failed: ") + e.what());
    }
  });
}

}  // namespace kestrel::app
