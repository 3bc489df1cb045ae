#pragma once
// The small state machine under the game flow's two machines: an int state
// (0 to start with), a timeout (5 s) with the deadline a subclass sets from
// it, a counter of attempts, and the leave and enter hooks that SetState runs
// around a change. Changing to the current state does nothing. Reaching state
// 4 (the settled state) hides the game flow's fixed view and starts the
// counter again, unless a subclass decides otherwise. Main thread only.

namespace kestrel::session {

class FlowStateMachine {
 public:
  static constexpr float kDefaultTimeout = 5.0f;
  static constexpr int kSettled = 4;

  virtual ~FlowStateMachine() = default;

  virtual void Init() { state_ = 0; }
  virtual void Release() { state_ = 0; }
  /// Once per frame.
  virtual void Update() {}
  /// OnStateLeaving(next), the change, then OnStateEntered(previous); nothing for the current state.
  virtual void SetState(int next) {
    if (next == state_) return;
    const int previous = state_;
    OnStateLeaving(next);
    state_ = next;
    OnStateEntered(previous);
  }

  int GetState() const { return state_; }
  float GetTimeout() const { return timeout_; }
  void SetTimeout(float seconds) { timeout_ = seconds; }
  int GetCounter() const { return counter_; }
  void SetCounter(int value) { counter_ = value; }

 protected:
  virtual void OnStateLeaving(int next);
  virtual void OnStateEntered(int previous);
  /// Real time in seconds after which a waiting state gives up.
  double deadline_ = 0.0;

 private:
  int state_ = 0;
  float timeout_ = kDefaultTimeout;
  int counter_ = 0;
};

}  // namespace kestrel::session
