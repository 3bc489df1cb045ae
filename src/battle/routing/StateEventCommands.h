#pragma once
// Received state changes whose target the message chooses: a player's relayed
// state event (by its kind), a value addressed to an object by its id (the
// id's kind decides where the target lives) and a timed move of an entity. None is recorded; the
// changes they submit are commands of their own.

#include <cstdint>

#include "battle/commands/CommandLayers.h"
#include "battle/routing/PlainCommands.h"
#include "net/battle/messages/messages_events.gen.h"

namespace kestrel::battle {
class IValueTarget;
}

namespace kestrel::battle::routing {

class StateEventCommand final : public PlainCommand<StateEventCommand, net::BattleMessage464, false> {
 public:
  /// Kind 1's blend time when the event names none.
  static constexpr float kDefaultBlendSeconds = 0.2f;
  void Execute() override;
};

class TargetValueCommand final : public PlainCommand<TargetValueCommand, net::BattleMessage378, false> {
 public:
  /// The code of a kind-16 keyed switch.
  static constexpr int32_t kSwitchCode = 26;
  void Execute() override;

 private:
  IValueTarget* ResolveTarget() const;
};

/// A timed move of an entity's local position (the part entity of the id, index 0).
KESTREL_PLAIN_COMMAND(EntityMoveCommand, 610, false)

/// Sets a target's coded value; a replay puts back the value it replaced.
class TargetValueSetCommand final : public PooledCommand<TargetValueSetCommand> {
 public:
  TargetValueSetCommand* Init(IValueTarget* target, int32_t code, float value) {
    target_ = target;
    code_ = code;
    value_ = value;
    return this;
  }
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    target_ = nullptr;
    code_ = 0;
    value_ = previous_ = 0;
    PooledCommand<TargetValueSetCommand>::Dispose();
  }

 private:
  IValueTarget* target_ = nullptr;
  int32_t code_ = 0;
  float value_ = 0;
  float previous_ = 0;
};

}  // namespace kestrel::battle::routing
