#pragma once
// States the game publishes for a panel of the interface to follow (the local
// character's aim state picks the crosshair, say): the game owns the source,
// the interface's panel switcher listens. Main thread only.

#include <functional>
#include <optional>

namespace kestrel::battle {

/// What a state source publishes: a close flag and the kind of panel the state wants.
struct PanelState {
  bool close = false;
  std::optional<int> kind;
};

/// Publishes states to one listener; a new listener gets the current state at once.
class PanelStateSource {
 public:
  using StateHandler = std::function<void(const PanelState&)>;
  using CloseHandler = std::function<void()>;

  void SetListener(StateHandler onState, CloseHandler onClose);
  void Publish(const PanelState& state);
  void Close();
  const PanelState& current() const { return current_; }
  bool HasListener() const { return static_cast<bool>(onState_); }

 private:
  PanelState current_;
  StateHandler onState_;
  CloseHandler onClose_;
};

}  // namespace kestrel::battle
