#pragma once
// The two-phase state holder every character state machine uses (item
// controllers, body rotation, movement). A change requested while the
// current state updates waits until that update returns; a change requested
// anywhere else, the enter and exit hooks included, is applied at once by a
// nested transition. Main thread only.

#include "core/Log.h"

namespace kestrel::character {

/// What a state of a StateMachine<T> hears, in this order: entered (with the
/// state it replaced, null for the first), entered done, left, updated.
template <class T>
class IState {
 public:
  virtual ~IState() = default;
  virtual void OnEnter(T* previous) { (void)previous; }
  virtual void OnEntered() {}
  virtual void OnExit() {}
  virtual void OnUpdate() {}
};

template <class T>
class StateMachine {
 public:
  StateMachine() = default;
  virtual ~StateMachine() = default;
  StateMachine(const StateMachine&) = delete;
  StateMachine& operator=(const StateMachine&) = delete;

  T* GetCurrent() const { return current_; }
  T* GetPending() const { return pending_; }
  bool IsUpdating() const { return updating_; }

  /// Asking for the current state cancels a pending change. Otherwise the
  /// change waits for a running update, or is applied now.
  void ChangeState(T* next) {
    if (next == current_) {
      pending_ = nullptr;
      return;
    }
    pending_ = next;
    if (updating_) return;
    ApplyPending();
  }

  /// Updates the current state, then applies a change it asked for.
  void Update() {
    if (current_) {
      updating_ = true;
      static_cast<IState<T>*>(current_)->OnUpdate();
      updating_ = false;
    }
    ApplyPending();
  }

  /// Leaves the current state and enters the pending one, while one is pending.
  /// A change asked for from an exit hook has been applied by the nested
  /// transition by the time the hook returns; that is logged and the outer
  /// transition stops there, with the nested state current.
  void ApplyPending() {
    while (pending_) {
      T* p = pending_;
      if (current_) static_cast<IState<T>*>(current_)->OnExit();
      if (pending_ != p) {
        Log::Error("StateMachine: a state change was requested while leaving a state; the later change stands");
        return;
      }
      T* previous = current_;
      SetCurrent(pending_);
      pending_ = nullptr;
      static_cast<IState<T>*>(current_)->OnEnter(previous);
      // Read again: the enter hook may have changed state.
      if (current_) static_cast<IState<T>*>(current_)->OnEntered();
    }
  }

 protected:
  void SetCurrent(T* state) { current_ = state; }

 private:
  T* current_ = nullptr;
  T* pending_ = nullptr;
  bool updating_ = false;
};

}  // namespace kestrel::character
