#pragma once
// A battle-wide on/off flag tagged with the team that set it. The battle
// manager keeps one on its object; equipment sets it with its owner's team,
// readers treat it as affecting other teams only, subscribers react at once.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"

namespace kestrel::battle {

/// The flag and the team that set it.
struct BattleFlagState {
  int on = 0;
  int team = 0;
  bool operator==(const BattleFlagState&) const = default;
};

/// Provides the handler a listener object subscribes with.
class IBattleFlagListener {
 public:
  virtual ~IBattleFlagListener() = default;
  virtual void OnBattleFlag(const BattleFlagState& state) = 0;
};

/// Handlers added or removed while it notifies take effect from the next Set.
class BattleFlagBroadcaster final : public engine::Behaviour {
 public:
  using Handler = std::function<void(const BattleFlagState&)>;

  /// The running battle manager's flag (on the manager's object), or null.
  static BattleFlagBroadcaster* OfManager();

  void Set(int on, int team);
  int IsOn() const { return on_; }
  const BattleFlagState& GetState() const { return state_; }
  /// Replaces the state without notifying.
  void SetState(const BattleFlagState& state) { state_ = state; }
  /// Returns a token for RemoveHandler.
  int AddHandler(Handler handler);
  void RemoveHandler(int token);
  /// A listener subscribed twice is called once.
  void Subscribe(IBattleFlagListener* listener);
  void Unsubscribe(IBattleFlagListener* listener);
  int HandlerCount() const { return static_cast<int>(handlers_ ? handlers_->size() : 0); }

  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<BattleFlagBroadcaster>(new BattleFlagBroadcaster(*this));
    copy->handlers_ = nullptr;
    copy->listeners_.clear();
    return copy;
  }

 private:
  using List = std::vector<std::pair<int, Handler>>;
  BattleFlagState state_;
  int on_ = 0;
  int nextToken_ = 1;
  // Replaced, never changed in place, so a notification runs over a stable list.
  std::shared_ptr<const List> handlers_;
  std::map<IBattleFlagListener*, int> listeners_;
};

}  // namespace kestrel::battle
