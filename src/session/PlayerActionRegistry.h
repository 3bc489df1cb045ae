#pragma once
// The players the local player has acted on from the match result (a set of
// ids), the player the next action is meant for, and a busy flag that holds
// the result screen's count-down while an action runs. Adding a new player
// broadcasts event index 85 so the result rows refresh. Main thread only.

#include <cstdint>
#include <set>

#include "core/Singleton.h"

namespace kestrel::session {

class PlayerActionRegistry final : public Singleton<PlayerActionRegistry> {
 public:
  static constexpr int kAddedEventIndex = 85;

  bool Contains(int64_t playerId) const { return ids_.count(playerId) != 0; }
  /// Broadcasts the added event when the id is new.
  void Add(int64_t playerId);
  void SetPendingTarget(int64_t playerId) { pending_ = playerId; }
  int64_t GetPendingTarget() const { return pending_; }
  bool IsBusy() const { return busy_; }
  void SetBusy(bool busy) { busy_ = busy; }
  void Reset();

 private:
  friend class Singleton<PlayerActionRegistry>;
  PlayerActionRegistry() = default;
  std::set<int64_t> ids_;
  int64_t pending_ = 0;
  bool busy_ = false;
};

}  // namespace kestrel::session
