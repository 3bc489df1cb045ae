/*
 * Wires the session managers to their message sources, steps some of them each frame and takes
 * them off again. Init runs the set-up sequence at once and Release runs the tear-down, so the two
 * lists have to be kept in step when a manager is added. Between them, the flow strings and the
 * script function link game code with the Lua side: GameFlow reads the strings to choose its next
 * step and calls the function to tell the scripts. Restart is a lighter path that resets session
 * state and reloads the scene without detaching the managers here.
 */
#include "app/GameApp.h"

#include <utility>

#include "app/boot/RewardNoticeRelay.h"
#include "app/GameFlow.h"
#include "app/boot/AppContext.h"
#include "app/boot/AppLauncher.h"
#include "app/boot/SceneFlow.h"
#include "app/reddot/RedDotTrackers.h"
#include "app/resources/WebImageLoader.h"
#include "app/session/LayoutFiles.h"
#include "app/session/LobbyDataManagers.h"
#include "app/session/MatchResultHandler.h"
#include "app/session/NotificationScheduler.h"
#include "app/session/LoginManager.h"
#include "app/session/PartySlots.h"
#include "app/session/SessionNames.h"
#include "session/ServerTime.h"
#include "battle/match/LobbyPushHub.h"
#include "battle/match/MatchHandlers.h"
#include "battle/match/SkinLoadoutManager.h"
#include "battle/match/PendingReplyList.h"
#include "battle/match/PlayerFlags.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Coroutine.h"
#include "net/lobby/NetSend.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "script/LuaRefs.h"
#include "script/ScriptDataManagers.h"
#include "script/reddot/RedDotTree.h"
#include "session/PlayerData.h"
#include "session/ScheduledRowList.h"
#include "session/ActivityManager.h"
#include "session/LoadoutManager.h"
#include "session/RewardTrackManager.h"
#include "session/ServerDataManagers.h"
#include "session/TimedPromptQueue.h"
#include "session/player/SeenFlagTracker.h"
#include "session/ServerStatusManager.h"
#include "session/SessionHolders.h"
#include "session/ValueHolders.h"
#include "ui/ScreenAdapter.h"
#include "ui/SafeArea.h"
#include "ui/framework/IconDisplayLoader.h"
#include "ui/ViewManager.h"

namespace kestrel::app {

namespace {

constexpr int kSceneNameChanged = 6;
constexpr int kFlowStateChanged = 7;
constexpr int kRestartEvent = 8;

engine::Routine YieldOnce() { co_yield nullptr; }

// The yields keep the scene switch out of the call that asked for it. Code that follows Restart,
// such as the connection reset in GameFlow::RetryConnection, still runs before the scene changes.
engine::Routine RestartRoutine() {
  co_yield nullptr;
  co_yield engine::WaitForEndOfFrame();
  SceneFlow::GetInstance().SwitchTo(SceneFlow::kReload);
}

}  // namespace

// The callback is kept as a member because removing a listener needs the same object that was
// added.
GameApp::GameApp() : playerDataChanged_([this] { NotifyScriptsOfPlayerData(); }) {}

script::LuaArgs GameApp::DoString(std::string_view chunk, const std::string& chunkName) {
  return script::LuaHost::GetInstance().DoString(chunk, chunkName);
}

void GameApp::DoStringNoResult(std::string_view chunk, const std::string& chunkName) {
  script::LuaHost::GetInstance().DoString(chunk, chunkName);
}

// _G is the name under which Lua holds its own table of globals.
std::shared_ptr<script::LuaTableRef> GameApp::GetLuaGlobal() { return script::LuaHost::GetInstance().GetTable("_G"); }

std::shared_ptr<script::LuaTableRef> GameApp::GetLuaTable(std::string_view name) {
  return script::LuaHost::GetInstance().GetTable(name);
}

std::shared_ptr<script::LuaFunctionRef> GameApp::GetLuaFunction(std::string_view name) {
  return script::LuaHost::GetInstance().GetFunction(name);
}

engine::EnumeratorPtr GameApp::Init() {
  // The attach is done by the time Init returns (a direct call, as the scripts
  // make, attaches too); the start-up then waits one step.
  RunSetupRoutine();
  return YieldOnce().Share();
}

// The attach order of the session managers; the lobby tags each one listens
// to are listed with the manager.
void GameApp::RunSetupRoutine() {
  ui::ScreenAdapter::GetInstance().Setup();
  (void)session::SessionRecordCache::GetInstance();
  session::PlayerInfoCache::GetInstance().Start();
  script::GameDataCounters::GetInstance().Clear();
  // The tree is reset before LadderRewardTracker and NewItemTracker start further down, so
  // whatever they put into it lands in a fresh tree.
  script::RedDotTree::GetInstance().Reset();
  LoginManager::GetInstance().AddLobbyHandlers();
  LatencyHandlers::GetInstance().AddLobbyHandlers();
  battle::LobbyPushHub::GetInstance().AddLobbyHandlers();
  battle::PlayerFlagListener::GetInstance().AddListeners();
  session::ServerStatusManager::GetInstance().AddLobbyHandlers();
  MatchResultHandler::GetInstance().AddLobbyHandlers();
  // Taken off first, so that Init after Init (or after a Release) notifies once.
  session::PlayerData::GetInstance().RemoveChangeListener(playerDataChanged_);
  // Each change of the player data now reaches NotifyScriptsOfPlayerData, which passes it to the
  // scripts without arguments.
  session::PlayerData::GetInstance().AddChangeListener(playerDataChanged_);
  RankingService::GetInstance().AddLobbyHandlers();
  PartyRequests::GetInstance().AddLobbyHandlers();
  battle::PendingReplyList::GetInstance().AddListeners();
  session::ServerTime::GetInstance().AddListeners();
  ContactList::GetInstance().AddLobbyHandlers();
  script::Tag141Manager::GetInstance().AddLobbyHandlers();
  RewardNoticeRelay::GetInstance().Init();
  AppContext::GetInstance().LoadLocalSettings();
  LayoutFiles::GetInstance().AddListeners();
  session::RegionListHandler::GetInstance().AddLobbyHandlers();
  session::PlayerDataHandlers::GetInstance().Subscribe();
  ui::InterfaceListHolder::GetInstance().Reset();
  ui::IconDisplayLoader::GetInstance().Reset();
  WebImageLoader::GetInstance().Init();
  NotificationScheduler::GetInstance().AddLobbyHandlers();
  // This manager listens once more per attach; the hub's own attach is made once.
  session::ActivityManager& activities = session::ActivityManager::GetInstance();
  if (activities.Attached()) activities.Unsubscribe();
  activities.Subscribe();
  session::RewardTrackManager::GetInstance().Subscribe();
  session::ScheduledRowList::GetInstance().Subscribe();
  LadderRewardTracker::GetInstance().Init();
  session::TimedPromptQueue::GetInstance().Subscribe();
  NewItemTracker::GetInstance().Init();
  // Both holders start empty after each set-up; the tear-down empties them as its first step.
  session::LobbyCallbackHolder::GetInstance().Reset();
  session::HeldLobbyMessage::GetInstance().ClearHandlers();
  battle::SkinLoadoutManager::GetInstance().AddLobbyHandlers();
  session::LoadoutManager::GetInstance().Subscribe();
}

// The detach order, which differs from the attach order.
void GameApp::RunTeardownSequence() {
  session::LobbyCallbackHolder::GetInstance().Reset();
  session::HeldLobbyMessage::GetInstance().ClearHandlers();
  NewItemTracker::GetInstance().Release();
  LoginManager::GetInstance().RemoveLobbyHandlers();
  LatencyHandlers::GetInstance().RemoveLobbyHandlers();
  battle::LobbyPushHub::GetInstance().RemoveLobbyHandlers();
  battle::PlayerFlagListener::GetInstance().RemoveListeners();
  session::ServerStatusManager::GetInstance().RemoveLobbyHandlers();
  MatchResultHandler::GetInstance().RemoveLobbyHandlers();
  RankingService::GetInstance().RemoveLobbyHandlers();
  PartyRequests::GetInstance().RemoveLobbyHandlers();
  // PartySlots has no step in the set-up, so this is its only reset in the two sequences.
  PartySlots::GetInstance().Reset();
  session::SessionRecordCache::GetInstance().Clear();
  session::PlayerInfoCache::GetInstance().Clear();
  battle::PendingReplyList::GetInstance().RemoveListeners();
  session::ServerTime::GetInstance().RemoveListeners();
  ContactList::GetInstance().RemoveLobbyHandlers();
  script::Tag141Manager::GetInstance().RemoveLobbyHandlers();
  RewardNoticeRelay::GetInstance().Release();
  LayoutFiles::GetInstance().RemoveListeners();
  session::RegionListHandler::GetInstance().RemoveLobbyHandlers();
  ui::InterfaceListHolder::GetInstance().Reset();
  ui::IconDisplayLoader::GetInstance().Clear();
  WebImageLoader::GetInstance().Reset();
  session::RewardTrackManager::GetInstance().Unsubscribe();
  session::ActivityManager::GetInstance().Unsubscribe();
  session::ScheduledRowList::GetInstance().Unsubscribe();
  NotificationScheduler::GetInstance().RemoveLobbyHandlers();
  LadderRewardTracker::GetInstance().Release();
  session::PlayerDataHandlers::GetInstance().Unsubscribe();
  session::TimedPromptQueue::GetInstance().Unsubscribe();
  // The counters and the red-dot tree are cleared at both ends, so no values from one session show
  // up in the next.
  script::GameDataCounters::GetInstance().Clear();
  script::RedDotTree::GetInstance().Clear();
  battle::SkinLoadoutManager::GetInstance().RemoveLobbyHandlers();
  session::LoadoutManager::GetInstance().Unsubscribe();
  ui::ScreenAdapter::GetInstance().Clear();
  battle::RoomState::GetInstance().Reset(0);
  // The player-data callback that the attach added goes too.
  session::PlayerData::GetInstance().RemoveChangeListener(playerDataChanged_);
}

// Detaching comes first, while the script references are still set, so a handler that runs during
// the tear-down can still reach them. The script function and the flow strings are not touched
// here.
void GameApp::Release() {
  RunTeardownSequence();
  scriptValue.reset();
  scriptTableA.reset();
  scriptTableB.reset();
  scriptTableC.reset();
  bootstrapped_ = false;
}

void GameApp::Update() {
  session::ServerTime::GetInstance().Update();
  session::RegionListHandler::GetInstance().Tick();
  WebImageLoader::GetInstance().Update();
  session::TimedPromptQueue::GetInstance().Tick();
  // Flushed last, so a message that one of the steps above queues goes out in the same frame.
  net::NetSend::FlushPendingMessages();
}

void GameApp::SetSceneName(std::optional<std::string> name) {
  // Optionals are compared, so going from null to an empty string counts as a change, although
  // listeners receive an empty string in both cases. Setting the same name twice is silent.
  if (name == sceneName_) return;
  // Stored before the broadcast, so a listener that asks for the scene name gets the new one.
  sceneName_ = std::move(name);
  EventMessenger::Broadcast<std::string>(EventIds::At(kSceneNameChanged), GetSceneName(), true);
}

void GameApp::SetFlowState(std::optional<std::string> name) {
  // Compared as in SetSceneName; GameFlow later tests this string through GetFlowState, where null
  // reads as empty.
  if (name == flowState_) return;
  flowState_ = std::move(name);
  EventMessenger::Broadcast<std::string>(EventIds::At(kFlowStateChanged), GetFlowState(), true);
}

bool GameApp::CallScriptFunction(const script::LuaValue& argument) {
  // Either the pointer is empty or the reference it holds is null; in both cases nothing is
  // called. A true result only says that the call was made, as its return values are dropped.
  if (!scriptFunction_ || scriptFunction_->IsNull()) return false;
  scriptFunction_->Call({argument});
  return true;
}

bool GameApp::SendScriptEvent(std::string_view name, const script::LuaArgs& values) {
  if (!scriptFunction_ || scriptFunction_->IsNull()) return false;
  // The name goes in front and the whole list travels as one argument: the name "open" with the
  // values 1 and 2 reaches the script as a single array of "open", 1, 2.
  script::LuaArgs array{script::LuaValue(name)};
  array.insert(array.end(), values.begin(), values.end());
  scriptFunction_->Call({script::LuaCallbacks::ArrayOf(array)});
  return true;
}

void GameApp::StartBootstrap() {
  // Set before the steps below, so code they run already sees the application as bootstrapped.
  // Release clears it again.
  bootstrapped_ = true;
  Log::Info("game app: bootstrap started");
  ui::SafeAreaManager::Instance().Init();
  AppContext::GetInstance().PostStart();
}

void GameApp::Restart() {
  if (!restartRequested_) return;
  // Cleared before the work starts, so a nested or repeated call returns at the top until
  // RequestRestart is called again.
  restartRequested_ = false;
  battle::RoomState::GetInstance().Reset(0);
  // The views are closed before the state behind them is reset, so no open view is left showing
  // data that the next steps clear.
  ui::ViewManager::GetInstance().CloseAll(nullptr);
  ui::SafeAreaManager::Instance().Clear();  // read again when the reloaded scene starts up
  AppContext::GetInstance().CleanupScene();
  AppContext::GetInstance().ResetSessionState();
  script::RedDotTree::GetInstance().ResetStates();
  // Stops the watchdog and the link recovery, closes the battle channel and the lobby connection,
  // and puts the lobby machine back to state 0.
  GameFlow::GetInstance().ResetConnection();
  // Must stay ahead of the Cleanup on the next line, so the listeners are told before the
  // messenger is cleaned up.
  EventMessenger::Broadcast(EventIds::At(kRestartEvent), true);
  EventMessenger::Cleanup();
  // Goes to the scripts through LuaCallbacks, not through the messenger that was just cleaned up.
  script::LuaCallbacks::SendEvent(kRestartScriptEvent);
  engine::Ref<AppLauncher> launcher = AppLauncher::instance();
  // By now all the resets have been done; only the scene switch depends on the launcher, because
  // the launcher runs the coroutine.
  if (!launcher) {
    // Without the launcher the scene flow cannot be switched a frame later.
    Log::Error("Restart: the application launcher is gone; the scene flow stays where it is");
    return;
  }
  launcher->StartCoroutine(RestartRoutine());
}

void GameApp::NotifyScriptsOfPlayerData() { script::LuaCallbacks::Dispatch(SessionNames::kPlayerDataChanged, {}); }

}  // namespace kestrel::app
