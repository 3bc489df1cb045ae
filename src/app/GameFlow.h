#pragma once
// Module 400: watches the lobby session from sign-in onward and tells the
// player when it breaks. It owns the lobby session machine and the battle
// link recovery machine and ticks both every frame (unless paused), runs a
// 7-second watchdog over each connection step, counts connection drops (7
// give up with a dialog), and opens the connection dialogs on layer 10, one
// at a time: after one is shown the others are ignored until HideFixedView.
// Every operation is also callable from the scripts. Main thread only.
//
// Real time is the lobby connection's clock (LobbyConnectionManager::Now),
// so that tests drive the watchdog and the reconnect windows exactly.

#include <memory>

#include "core/Callback.h"
#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::session {
class LinkRecoveryMachine;
}

namespace kestrel::app {

class LobbySessionMachine;

class GameFlow final : public Singleton<GameFlow>, public ModuleBase {
 public:
  static constexpr int kModuleId = 400;
  static constexpr double kWatchdogSeconds = 7.0;
  static constexpr int kDropsToGiveUp = 7;
  static constexpr int kDialogLayer = 10;

  // Text ids of the dialogs.
  static constexpr int kWatchdogText = 51206;
  static constexpr int kRetryButton = 51207;
  static constexpr int kLostText = 51208;
  static constexpr int kReconnectText = 51209;
  static constexpr int kClosedText = 51210;
  static constexpr int kClosedButton = 51211;
  static constexpr int kWaitText = 51212;
  static constexpr int kNoticeText = 51213;
  static constexpr int kNoticeButton = 51214;
  static constexpr int kConfirmTitle = 51215;
  static constexpr int kConfirmText = 51216;

  /// Creates and starts both machines, listens to the connection events, yields once.
  engine::EnumeratorPtr Init() override;
  void Release() override;
  void Update() override;
  /// The watchdog.
  void LateUpdate() override;

  bool IsDialogShown() const { return dialogShown_; }
  void SetDialogShown(bool shown) { dialogShown_ = shown; }
  int GetReconnectCount() const { return reconnectCount_; }
  /// Stores the count; from 7 on the connection is reset and the connection-lost dialog shown.
  void SetReconnectCount(int count);
  void SetPaused(bool paused) { paused_ = paused; }
  bool IsPaused() const { return paused_; }
  bool IsSessionReady() const;
  bool IsSessionIdle() const;
  bool IsConnectionIdle() const;
  /// The link recovery machine to idle (0); StartConnection takes an idle one to lost (1), where it reconnects when gated.
  void StopConnection();
  void StartConnection();
  void SetSessionRetryCount(int count);
  /// Hold stops the watchdog; releasing restarts it from now when it is running.
  void SetWatchdogHold(bool hold);

  // The watchdog as the connection events and the login manager drive it.
  void StartWatchdog();
  void RestartRunningWatchdog();
  void StopWatchdog() { watchdogStart_ = 0; }
  bool WatchdogRunning() const { return watchdogStart_ > 0; }
  /// How many times the watchdog has fired (opened its dialog) since start-up.
  int WatchdogFirings() const { return watchdogFirings_; }

  // The match flow's calls.
  /// Held while a match assignment in the battle flow waits for its completion.
  bool GetHoldFlag() const { return holdFlag_; }
  void SetHoldFlag(bool hold) { holdFlag_ = hold; }
  /// A round of the battle started (the round start tells it); cleared by Init.
  void OnBattleRunning() { battleRunning_ = true; }
  bool IsBattleRunning() const { return battleRunning_; }
  /// A match assigned in the battle flow: the fixed view goes.
  void OnMatchAssigned() { HideFixedView(); }
  /// The lobby machine must not be disturbed while it waits for a match start.
  bool IsLobbyMachineBusy() const;
  /// Moves the lobby session machine to that state (a match start in the
  /// sign-in flow puts it to lost, so that the session is taken up again).
  void StepLobbyMachine(int state);

  // Dialogs (each ignored while one is shown).
  void ShowConnectionLostDialog();
  void ShowSessionLostDialog();
  void ShowReconnectDialog(int attempt);
  void ShowWaitDialog();
  void ShowNoticeDialog();
  void ShowClosedDialog();
  /// A confirmation through the alert queue, whose confirm retries the connection.
  void ShowRetryConfirm();

  // Flow operations.
  void HideFixedView();
  void ResetConnection();
  void RetryConnection();
  void ReturnToLogin();
  void ReturnToEntry();
  void OpenReloginView();
  void CheckSessionWait();

  LobbySessionMachine* SessionMachine() const { return session_.get(); }
  session::LinkRecoveryMachine* LinkMachine() const { return connection_.get(); }

 private:
  friend class Singleton<GameFlow>;
  GameFlow();
  ~GameFlow();
  /// Hides the dialog view, then opens it with the three values.
  void OpenDialog(int messageId, int buttonId, bool withAction, int formatArgument = -1);
  bool BeginDialog();
  void RemoveListeners();
  void InstallStatusHooks();

  std::unique_ptr<LobbySessionMachine> session_;
  std::unique_ptr<session::LinkRecoveryMachine> connection_;
  bool dialogShown_ = false;
  double watchdogStart_ = 0;
  int watchdogFirings_ = 0;
  bool paused_ = false;
  int reconnectCount_ = 0;
  bool battleRunning_ = false;
  bool holdFlag_ = false;
  Callback<> onConnected_, onConnectRequested_, onSessionGivenUp_;
};

}  // namespace kestrel::app
