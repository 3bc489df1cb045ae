#pragma once
// The small state machine under the game flow's two machines: an int state
// (0 to start with), a reconnect window length (5 s), and the enter and leave
// hooks that ChangeState runs around a change. Changing to the current state
// does nothing. Main thread only.

namespace kestrel::session {

class FlowStateMachine {
 public:
  static constexpr float kDefaultInterval = 5.0f;

  virtual ~FlowStateMachine() = default;

  virtual void Start() {}
  virtual void Dispose() {}
  /// Once per frame.
  virtual void Update() {}
  /// OnLeave(next), the change, then OnEnter(previous); nothing for the current state.
  virtual void ChangeState(int next) {
    if (next == state_) return;
    const int previous = state_;
    OnLeave(next);
    state_ = next;
    OnEnter(previous);
  }

  int State() const { return state_; }
  float Interval() const { return interval_; }
  void SetInterval(float seconds) { interval_ = seconds; }

 protected:
  virtual void OnLeave(int /*next*/) {}
  virtual void OnEnter(int /*previous*/) {}

 private:
  int state_ = 0;
  float interval_ = kDefaultInterval;
};

}  // namespace kestrel::session
