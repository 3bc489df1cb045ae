#pragma once
// Follows the signed-in lobby session of the game flow: 0 idle, 1 lost (the
// connection dropped), 2 reconnecting (a 5-second window), 3 restoring
// (reconnected, waiting for the sign-in and the pending replies), 4
// established. It drives the reconnect attempts (at most 100, at most one
// per window, each logged), asks the server whether the session survived
// (request 1043, waiting for push 1014 or 1029) and tells the game flow
// which dialog to show. Main thread only.

#include "core/Callback.h"
#include "session/FlowStateMachine.h"

namespace kestrel::net {
class TaggedMessage;
}

namespace kestrel::app {

class LobbySessionMachine final : public session::FlowStateMachine {
 public:
  static constexpr int kMaxAttempts = 100;
  /// The retry count that stops reconnecting (a refused sign-in).
  static constexpr int kNoRetry = 999;

  LobbySessionMachine();
  ~LobbySessionMachine() override;

  void Update() override;
  void Release() override;
  /// The session check, run in states 3 and 4.
  void CheckSession();

  int RetryCount() const { return retryCount_; }
  void SetRetryCount(int count) { retryCount_ = count; }
  bool Waiting1014() const { return waiting1014_; }
  bool Waiting1029() const { return waiting1029_; }
  bool CheckPending() const { return checkPending_; }
  double Deadline() const { return deadline_; }

 protected:
  void OnStateLeaving(int next) override;
  void OnStateEntered(int previous) override;

 private:
  void OnTag1014(net::TaggedMessage* message);
  void OnTag1029(net::TaggedMessage* message);
  void Wait1014();
  void Wait1029();
  void StopWaiting1014();
  void StopWaiting1029();
  static bool Connected();
  static bool SignedIn();
  static bool InLobbyScene();
  void OpenWindow();
  /// Whether a reconnect may start now: at most one per window (5 s).
  bool AttemptDue();

  double deadline_ = 0;
  int retryCount_ = 0;
  bool waiting1014_ = false;
  bool waiting1029_ = false;
  bool checkPending_ = false;
  double lastAttempt_ = 0;  // when the last reconnect started
  bool hasAttempted_ = false;
  bool waitLogged_ = false;
  Callback<net::TaggedMessage*> on1014_, on1029_;
};

}  // namespace kestrel::app
