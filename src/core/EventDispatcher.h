#pragma once
// An owner-bound state dispatcher: a global state that sees every message
// first, and a current state with a recorded previous one. States are owned by
// the dispatcher; a state forgotten as "previous" is destroyed.

#include <functional>
#include <memory>
#include <typeinfo>

#include "core/AppEvent.h"
#include "core/CollectionErrors.h"

namespace kestrel {

template <class T>
class State {
 public:
  virtual ~State() = default;
  int tag() const { return tag_; }
  void set_tag(int tag) { tag_ = tag; }
  T* Owner() const { return owner_; }
  void SetOwner(T* owner) { owner_ = owner; }

  virtual void Enter() {}
  virtual void Execute() {}
  virtual void Exit() {}
  /// True when the state handled the event.
  virtual bool OnMessage(const AppEvent&) { return false; }

 private:
  int tag_ = 0;
  T* owner_ = nullptr;
};

template <class T>
class EventDispatcher {
 public:
  using StatePtr = std::unique_ptr<State<T>>;

  explicit EventDispatcher(T* owner) : owner_(owner) {}

  T* Owner() const { return owner_; }
  State<T>* PreviousState() const { return previous_.get(); }
  State<T>* CurrentState() const { return current_.get(); }
  State<T>* GlobalState() const { return global_.get(); }

  /// Installs a new S as the current state and enters it; the replaced state
  /// gets no Exit and the previous state is left alone.
  template <class S>
  void SetCurrentState() {
    current_ = std::make_unique<S>();
    current_->SetOwner(owner_);
    current_->Enter();
  }
  template <class S>
  void SetGlobalState() {
    global_ = std::make_unique<S>();
    global_->SetOwner(owner_);
    global_->Enter();
  }

  /// Makes a new S, lets `init` prepare it, then changes to it.
  template <class S>
  void ChangeState(const std::function<void(S&)>& init = nullptr) {
    auto state = std::make_unique<S>();
    if (init) init(*state);
    ChangeState(StatePtr(std::move(state)));
  }

  /// Exits the current state (which becomes the previous one) and enters `state`.
  void ChangeState(StatePtr state) {
    if (!state) return;
    if (!current_) throw NullReferenceError("EventDispatcher: there is no current state to leave");
    previous_ = std::move(current_);  // the old previous state is forgotten here
    previous_->Exit();
    current_ = std::move(state);
    current_->SetOwner(owner_);
    current_->Enter();
  }

  void RevertToPreviousState() { ChangeState(std::move(previous_)); }

  void Update() {
    if (global_) global_->Execute();
    if (current_) current_->Execute();
  }

  bool HandleMessage(const AppEvent& event) {
    if (global_ && global_->OnMessage(event)) return true;
    return current_ && current_->OnMessage(event);
  }

 private:
  T* owner_;
  StatePtr previous_;
  StatePtr current_;
  StatePtr global_;
};

}  // namespace kestrel
