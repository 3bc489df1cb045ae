#pragma once
// Runs parameterless callbacks once per frame for objects that are not engine
// components. Add returns a handle; Dispose on it stops the callback. Adding
// and disposing are safe from inside a running callback: a run walks a
// snapshot, additions show from the next run, disposals are collected after it.

#include <functional>
#include <memory>
#include <vector>

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel {

class CallbackHandle {
 public:
  virtual ~CallbackHandle() = default;
  /// Stops the callback from the next time a run reaches it. Drop the handle
  /// afterwards: once recycled it may belong to someone else.
  void Dispose() { removed_ = true; }
  virtual void Reset() { removed_ = true; }
  bool removed() const { return removed_; }

 protected:
  friend class CallbackScheduler;
  bool removed_ = true;
};

class ActionHandle final : public CallbackHandle {
 public:
  using Action = std::function<void()>;
  explicit ActionHandle(Action action) : action_(std::move(action)) {}

  void Reset() override {
    removed_ = true;
    action_ = nullptr;
  }
  void Invoke() {
    if (!removed_ && action_) action_();
  }
  const Action& action() const { return action_; }

 private:
  friend class CallbackScheduler;
  Action action_;
};

class CallbackScheduler final : public Singleton<CallbackScheduler>, public ModuleBase {
 public:
  /// Registers `action` (null is accepted and runs nothing).
  ActionHandle& Add(ActionHandle::Action action);

  engine::EnumeratorPtr Init() override;
  void Update() override;

  /// Handles that are live (added and not yet collected after disposal).
  size_t LiveCount() const { return live_.size(); }
  /// Recycled handles ready for reuse.
  size_t PooledCount() const { return pool_.size(); }
  /// Handle objects ever created; stays flat once the pool is warm.
  size_t CreatedCount() const { return owned_.size(); }

 private:
  friend class Singleton<CallbackScheduler>;
  CallbackScheduler();

  std::vector<std::unique_ptr<ActionHandle>> owned_;
  std::vector<ActionHandle*> live_;
  std::vector<ActionHandle*> snapshot_;
  std::vector<ActionHandle*> pool_;
  std::vector<ActionHandle*> removed_;  // reused scratch list of one run
  bool changed_ = false;
};

}  // namespace kestrel
