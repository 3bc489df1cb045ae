/*
 * Supervises the lobby connection and decides what the player sees when it fails. Two machines do
 * the stepping: one for the lobby session, one for link recovery. They and the server status call
 * back through hooks that end in the dialog methods here. A watchdog, armed by a connect request
 * and checked in LateUpdate, covers a step that never finishes. The dialogs share one view and one
 * flag, so a new one is refused until HideFixedView clears the flag; the buttons lead to
 * RetryConnection or ReturnToLogin, which look at the session and flow state to choose between
 * telling the scripts and starting over.
 */
#include "app/GameFlow.h"

#include <exception>

#include "app/GameApp.h"
#include "app/boot/AppContext.h"
#include "app/resources/ResourceManager.h"
#include "app/session/LobbySessionMachine.h"
#include "app/session/PartySlots.h"
#include "app/session/SessionNames.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Text.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetSend.h"
#include "render/quality/QualityManager.h"
#include "script/LuaCallbacks.h"
#include "session/PlayerData.h"
#include "session/LinkRecoveryMachine.h"
#include "session/ServerStatusManager.h"
#include "ui/AlertQueue.h"
#include "ui/ConnectionDialogView.h"
#include "ui/LanguageManager.h"
#include "ui/ViewManager.h"
#include "world/GameMain.h"

namespace kestrel::app {

namespace {

constexpr int kLobbyConnected = 0;
constexpr int kConnectRequested = 3;
constexpr int kSessionGivenUp = 5;
constexpr int kReloginScriptEvent = 13;
constexpr int kBattleChannel = 2;

engine::Routine YieldOnce() { co_yield nullptr; }

double Now() { return net::LobbyConnectionManager::Now(); }

std::string Text(int id) { return ui::LanguageManagerExt::GetText(id); }

// Puts one number into a language text; a text that the formatter rejects must not stop a
// connection dialog from opening.
std::string FormatText(int id, int argument) {
  const std::string format = Text(id);
  try {
    return engine::Format(format, {argument});
  } catch (const std::exception&) {
    // A language text that is not a valid format is shown as it stands.
    return format;
  }
}

bool FlowIs(const char* name) { return GameApp::GetInstance().GetFlowState() == name; }
bool SubFlowIs(const char* name) { return GameApp::GetInstance().GetSubFlow() == name; }

}  // namespace

GameFlow::GameFlow()
    : onConnected_([this] { RestartRunningWatchdog(); }),
      onConnectRequested_([this] { StartWatchdog(); }),
      onSessionGivenUp_([] {}) {}

GameFlow::~GameFlow() = default;

engine::EnumeratorPtr GameFlow::Init() {
  battleRunning_ = false;
  watchdogFirings_ = 0;
  // On a second Init the old machines are released before new ones replace them.
  if (session_) session_->Release();
  if (connection_) connection_->Release();
  session_ = std::make_unique<LobbySessionMachine>();
  session_->Init();
  session::LinkRecoveryMachine::Hooks hooks;
  hooks.lobbyConnected = [this] { return IsSessionReady(); };
  hooks.hideFixedView = [this] { HideFixedView(); };
  hooks.retryCount = [this] { return reconnectCount_; };
  // Goes through SetReconnectCount, so a count reported by the recovery machine can itself trigger
  // the give-up.
  hooks.setRetryCount = [this](int count) { SetReconnectCount(count); };
  hooks.showLinkLost = [this] { ShowConnectionLostDialog(); };
  hooks.showNotice = [this] { ShowWaitDialog(); };
  connection_ = std::make_unique<session::LinkRecoveryMachine>(std::move(hooks));
  connection_->Init();
  InstallStatusHooks();
  ui::ConnectionDialogView::Register();
  dialogShown_ = false;
  // Taken off first: Init after Init must not listen twice.
  RemoveListeners();
  EventMessenger::AddListener(EventIds::At(kLobbyConnected), onConnected_);
  EventMessenger::AddListener(EventIds::At(kConnectRequested), onConnectRequested_);
  EventMessenger::AddListener(EventIds::At(kSessionGivenUp), onSessionGivenUp_);
  return YieldOnce().Share();
}

// What the server status asks of the flow. The link machine's state 0 is the
// connection machine's; the lobby machine's counter is the session machine's retry count.
void GameFlow::InstallStatusHooks() {
  session::ServerStatusManager::FlowHooks hooks;
  hooks.isLobbyConnected = [this] { return IsSessionReady(); };
  // -1 means that there is no lobby machine, which keeps it apart from state 0 (idle) and state 4
  // (ready).
  hooks.lobbyMachineState = [this] { return session_ ? session_->GetState() : -1; };
  hooks.setLobbyMachineCounter = [this](int count) { SetSessionRetryCount(count); };
  hooks.isPromptShown = [this] { return IsDialogShown(); };
  hooks.hideFixedView = [this] { HideFixedView(); };
  hooks.showServicePrompt = [this] { ShowNoticeDialog(); };
  // The code is used as the attempt number, which picks the wording and whether there is a button.
  hooks.showDisconnectPrompt = [this](int code) { ShowReconnectDialog(code); };
  hooks.showNoticePrompt = [this] { ShowWaitDialog(); };
  hooks.returnToStart = [this] { ReturnToLogin(); };
  hooks.returnToStartB = [this] { ReturnToEntry(); };
  hooks.resetLinkMachine = [this] { StopConnection(); };
  hooks.setRetryCount = [this](int count) { SetReconnectCount(count); };
  hooks.resetSlotRoster = [] { PartySlots::GetInstance().Reset(); };
  hooks.clearHeldData = [] { world::GameMain::GetInstance().SetHeldData(nullptr); };
  hooks.applyQualityPreset = [] { render::QualityManager::GetInstance().ApplyLobbySettings(); };
  hooks.isNameMissing = [] { return session::PlayerData::GetInstance().IsNameMissing(); };
  session::ServerStatusManager::SetFlowHooks(std::move(hooks));
  // What the main game tells the flow: a battle start clears the drop count;
  // leaving the battle channel on purpose idles the link recovery, which
  // would otherwise reconnect it.
  world::GameMain::FlowHooks battle;
  battle.battleStarting = [this](int count) { SetReconnectCount(count); };
  battle.notifyState = [this] { StopConnection(); };
  world::GameMain::SetFlowHooks(std::move(battle));
}

void GameFlow::RemoveListeners() {
  EventMessenger::RemoveListener(EventIds::At(kLobbyConnected), onConnected_);
  EventMessenger::RemoveListener(EventIds::At(kConnectRequested), onConnectRequested_);
  EventMessenger::RemoveListener(EventIds::At(kSessionGivenUp), onSessionGivenUp_);
}

void GameFlow::Release() {
  // The listeners go first, so no connection event arrives while the machines are being taken
  // down.
  RemoveListeners();
  if (session_) session_->Release();
  if (connection_) connection_->Release();
  session_.reset();
  connection_.reset();
}

void GameFlow::Update() {
  if (paused_) return;
  if (session_) session_->Update();
  if (connection_) connection_->Update();
}

void GameFlow::LateUpdate() {
  // A start of 0 or less means that the watchdog is off. This check does not look at paused_, so
  // time counts even while Update is held.
  if (watchdogStart_ <= 0 || Now() - watchdogStart_ <= kWatchdogSeconds) return;
  ++watchdogFirings_;
  Log::Notice("The lobby connection step did not finish within 7 s; the connection dialog asks to retry");
  HideFixedView();
  ui::ViewManager::GetInstance().Hide<ui::ConnectionDialogView>();
  // Opened directly, without BeginDialog, so the shown flag stays false and the next dialog may
  // replace this one.
  ui::ConnectionDialogView::Data data{Text(kWatchdogText), Text(kRetryButton), [this] { RetryConnection(); }};
  ui::ViewManager::GetInstance().Open<ui::ConnectionDialogView>(kDialogLayer, 1, data);
  // Disarmed after firing, so one start leads to at most one dialog.
  watchdogStart_ = 0;
}

void GameFlow::SetReconnectCount(int count) {
  reconnectCount_ = count;
  if (count < kDropsToGiveUp) return;
  Log::Notice("The connection dropped " + std::to_string(count) + " times; giving up");  // the lobby's or the battle's
  // The order matters: the connections are closed first, then HideFixedView clears the shown flag.
  // Without that, a dialog already on screen would make ShowConnectionLostDialog return without
  // opening.
  ResetConnection();
  HideFixedView();
  ShowConnectionLostDialog();
}

bool GameFlow::IsLobbyMachineBusy() const { return session_ && session_->Waiting1029(); }

void GameFlow::StepLobbyMachine(int state) {
  if (session_) session_->SetState(state);
}

bool GameFlow::IsSessionReady() const { return session_ && session_->GetState() == 4; }
bool GameFlow::IsSessionIdle() const { return session_ && session_->GetState() == 0; }
bool GameFlow::IsConnectionIdle() const { return connection_ && connection_->GetState() == 0; }

void GameFlow::StopConnection() {
  if (connection_) connection_->SetState(0);
}

void GameFlow::StartConnection() {
  // Only an idle machine is started; one already at work keeps its state.
  if (connection_ && connection_->GetState() == 0) connection_->SetState(1);
}

void GameFlow::SetSessionRetryCount(int count) {
  if (session_) session_->SetRetryCount(count);
}

void GameFlow::SetWatchdogHold(bool hold) {
  if (hold) {
    watchdogStart_ = 0;
  } else {
    RestartRunningWatchdog();
  }
}

// Because 0 means off, a clock that still reads 0 is replaced by a tiny positive start.
void GameFlow::StartWatchdog() { watchdogStart_ = Now() > 0 ? Now() : 1e-9; }

void GameFlow::RestartRunningWatchdog() {
  // Never arms a stopped watchdog; it only gives a running one a full new period, as when the
  // lobby reports that it is connected.
  if (watchdogStart_ > 0) StartWatchdog();
}

bool GameFlow::BeginDialog() {
  // The first dialog wins: later requests are dropped, not queued, until HideFixedView runs.
  if (dialogShown_) return false;
  dialogShown_ = true;
  return true;
}

void GameFlow::OpenDialog(int messageId, int buttonId, bool withAction, int formatArgument) {
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  views.Hide<ui::ConnectionDialogView>();
  ui::ConnectionDialogView::Data data;
  // A negative argument means that the text is shown without formatting; 0 is a real value and is
  // formatted in.
  data.message = formatArgument >= 0 ? FormatText(messageId, formatArgument) : Text(messageId);
  data.button = buttonId > 0 ? Text(buttonId) : std::string();
  if (withAction) data.callback = [this] { RetryConnection(); };
  views.Open<ui::ConnectionDialogView>(kDialogLayer, 1, data);
}

void GameFlow::ShowConnectionLostDialog() {
  if (BeginDialog()) OpenDialog(kLostText, kRetryButton, true);
}

void GameFlow::ShowSessionLostDialog() {
  if (BeginDialog()) OpenDialog(kLostText, kRetryButton, true);
}

void GameFlow::ShowReconnectDialog(int attempt) {
  if (!BeginDialog()) return;
  // Attempts below 4 show the count without a button, 4 to 7 add the retry button, and from 8 on
  // the lost text replaces the count. Attempt 5, for example, shows the number 5 with a retry
  // button.
  if (attempt >= 8) {
    OpenDialog(kLostText, kRetryButton, true);
  } else if (attempt >= 4) {
    OpenDialog(kReconnectText, kRetryButton, true, attempt);
  } else {
    OpenDialog(kReconnectText, 0, false, attempt);
  }
}

void GameFlow::ShowWaitDialog() {
  if (!BeginDialog()) return;
  // The dialog's own load is not traced.
  ResourceManager& resources = ResourceManager::GetInstance();
  // The earlier setting is remembered and put back, so tracing that was already off stays off.
  const bool trace = resources.GetTraceLoads();
  resources.SetTraceLoads(false);
  OpenDialog(kWaitText, 0, false);
  resources.SetTraceLoads(trace);
}

void GameFlow::ShowNoticeDialog() {
  if (BeginDialog()) OpenDialog(kNoticeText, kNoticeButton, true);
}

void GameFlow::ShowClosedDialog() {
  if (!BeginDialog()) return;
  ui::AlertQueue::GetInstance().CloseCurrent();
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  views.Hide<ui::ConnectionDialogView>();
  // Built here and not through OpenDialog, because OpenDialog can only wire its button to
  // RetryConnection and this one returns to the login.
  ui::ConnectionDialogView::Data data{Text(kClosedText), Text(kClosedButton), [this] { ReturnToLogin(); }};
  views.Open<ui::ConnectionDialogView>(kDialogLayer, 1, data);
}

void GameFlow::ShowRetryConfirm() {
  static const std::function<void()> cancel = [] {};
  // Goes through the alert queue, so it neither checks nor sets the shown flag of the connection
  // dialog. Cancelling does nothing.
  ui::AlertQueue::GetInstance().ShowConfirm(Text(kConfirmTitle), Text(kConfirmText), Text(kClosedButton),
                                            [this] { RetryConnection(); }, cancel);
}

void GameFlow::HideFixedView() {
  // Flag and view are cleared together; if the flag stayed set, BeginDialog would refuse all later
  // dialogs.
  dialogShown_ = false;
  ui::ViewManager::GetInstance().Hide<ui::ConnectionDialogView>();
}

void GameFlow::ResetConnection() {
  watchdogStart_ = 0;
  net::ConnectionHolder::GetInstance().CloseChannel(kBattleChannel);
  // Idles the link recovery, which would otherwise try to reconnect the battle channel closed
  // above.
  StopConnection();
  net::LobbyConnectionManager::GetInstance().Close();
  if (session_) session_->SetState(0);
}

void GameFlow::RetryConnection() {
  watchdogStart_ = 0;
  HideFixedView();
  StopConnection();
  GameApp& app = GameApp::GetInstance();
  // With the lobby session ready (state 4) there is nothing to reconnect, so only the scripts are
  // told. In flow A they get argument A, or nothing when sub-flow A is set; in other flows the
  // session is left and they get argument B.
  if (session_ && session_->GetState() == 4) {
    if (FlowIs(SessionNames::kFlowNameA)) {
      if (!SubFlowIs(SessionNames::kSubFlowNameA)) app.CallScriptFunction(script::LuaValue(SessionNames::kScriptArgA));
      return;
    }
    AppContext::GetInstance().LeaveSession();
    app.CallScriptFunction(script::LuaValue(SessionNames::kScriptArgB));
    return;
  }
  // Restart does nothing unless one was requested, so the reset below runs in either case and the
  // retry starts from closed connections.
  app.Restart();
  ResetConnection();
  if (session_) session_->SetState(0);
}

void GameFlow::ReturnToLogin() {
  HideFixedView();
  AppContext::GetInstance().LeaveSession();
  StopConnection();
  // In flow A outside sub-flow A the scripts get the relogin event; in all other cases their
  // function is called with argument B. A flow state that is null reads as empty and takes the
  // second path.
  if (FlowIs(SessionNames::kFlowNameA) && !SubFlowIs(SessionNames::kSubFlowNameA)) {
    script::LuaCallbacks::SendEvent(kReloginScriptEvent);
  } else {
    GameApp::GetInstance().CallScriptFunction(script::LuaValue(SessionNames::kScriptArgB));
  }
}

void GameFlow::ReturnToEntry() {
  HideFixedView();
  AppContext::GetInstance().LeaveSession();
  StopConnection();
  // In flow H the session is still left and the recovery idled, but the scripts are not called.
  if (!FlowIs(SessionNames::kFlowNameH)) {
    GameApp::GetInstance().CallScriptFunction(script::LuaValue(SessionNames::kScriptArgC));
  }
}

void GameFlow::OpenReloginView() {
  StopConnection();
  script::LuaCallbacks::SendEvent(kReloginScriptEvent);
}

void GameFlow::CheckSessionWait() {
  if (!FlowIs(SessionNames::kFlowNameA) || !IsSessionReady()) return;
  const session::ServerStatusManager& record = session::ServerStatusManager::GetInstance();
  if (record.IsBlocked() || record.IsStatusSix()) {
    // Hiding first clears the shown flag, so the wait dialog replaces whichever connection dialog
    // is open and is not refused.
    HideFixedView();
    ShowWaitDialog();
  }
}

}  // namespace kestrel::app
