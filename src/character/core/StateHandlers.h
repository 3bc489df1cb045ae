#pragma once
// How item controllers wire the transitions between action states: an event
// key (a TransitionTrigger) maps to an ordered list of handlers; triggering
// the key runs the first handler whose test passes, and only that one.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kestrel::character {

class ActionState;
class LocalCharacterAgent;

/// The event key of a state handler table; converts to and from int unchanged.
struct TransitionTrigger {
  int32_t Value = 0;
  constexpr TransitionTrigger() = default;
  constexpr TransitionTrigger(int32_t value) : Value(value) {}  // NOLINT: converts as the int it is
  constexpr operator int32_t() const { return Value; }
  friend constexpr bool operator==(TransitionTrigger a, TransitionTrigger b) { return a.Value == b.Value; }

  /// Each time a state is entered.
  static constexpr int32_t Entered = -1;
  /// A state's own work is done.
  static constexpr int32_t Done = -2;
  /// Every update of the current state.
  static constexpr int32_t Updated = -3;
};

class IStateHandler {
 public:
  virtual ~IStateHandler() = default;
  virtual bool CanHandle() = 0;
  virtual void Handle() = 0;
};

/// Enters its target state when its condition holds (no condition: never).
class StateHandler final : public IStateHandler {
 public:
  StateHandler(std::function<bool()> condition, ActionState* target)
      : condition_(std::move(condition)), target_(target) {}
  bool CanHandle() override { return condition_ && condition_(); }
  void Handle() override;

 private:
  std::function<bool()> condition_;
  ActionState* target_;
};

/// Always asks its target state to become current (ActionState::RequestEnter).
class EnterStateAction final : public IStateHandler {
 public:
  explicit EnterStateAction(ActionState* target) : target_(target) {}
  bool CanHandle() override { return true; }
  void Handle() override;

 private:
  ActionState* target_;
};

/// When its condition holds: runs its after-callback, then switches the
/// agent's hands to the slot item (mode 1).
class SwitchAfterCallback final : public IStateHandler {
 public:
  SwitchAfterCallback(std::function<bool()> condition, LocalCharacterAgent* agent, std::function<void()> after)
      : condition_(std::move(condition)), agent_(agent), after_(std::move(after)) {}
  bool CanHandle() override { return condition_ && condition_(); }
  void Handle() override;

 private:
  std::function<bool()> condition_;
  LocalCharacterAgent* agent_;
  std::function<void()> after_;
};

class StateHandlerTable {
 public:
  using HandlerPtr = std::shared_ptr<IStateHandler>;
  /// Appends the handler to the key's list (made on first use; lists stay once made).
  void Add(int32_t key, HandlerPtr handler);
  /// Removes the first occurrence; false for an unknown key or a handler not in the list.
  bool Remove(int32_t key, const HandlerPtr& handler);
  /// Runs the first handler of the key whose test passes; nothing for an unknown key.
  void Trigger(int32_t key);

 private:
  std::unordered_map<int32_t, std::vector<HandlerPtr>> handlers_;
};

}  // namespace kestrel::character

template <>
struct std::hash<kestrel::character::TransitionTrigger> {
  size_t operator()(kestrel::character::TransitionTrigger t) const noexcept { return std::hash<int32_t>()(t.Value); }
};
