#pragma once
// Received commands that concern the battle as a whole: a shot's hit points,
// agent state codes, interactions with static objects and scene items (which
// keep the state they replaced for a replay), scene item claims and poses,
// events the interface listens to, and the messages whose commands do nothing.

#include <cstdint>

#include "battle/commands/CommandLayers.h"
#include "battle/routing/PlainCommands.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::battle::routing {

/// Message 137's command (message 20's is ShotHitsCommand).
KESTREL_PLAIN_COMMAND(ShotHitsCommandB, 137, true)
KESTREL_PLAIN_COMMAND(AgentStateCommand, 113, true)
KESTREL_PLAIN_COMMAND(SceneItemClaimCommand, 95, false)
KESTREL_PLAIN_COMMAND(SceneItemPoseCommand, 91, false)
KESTREL_PLAIN_COMMAND(ContextEventCommand, 89, true)
KESTREL_PLAIN_COMMAND(ContextBodyEventCommand, 141, false)
/// A hit on a wall's blocks (message 43); a replay first puts the blocks back.
class StaticPieceHitCommand final : public MessageCommand<StaticPieceHitCommand, net::BattleMessage43> {
 public:
  void Execute() override;
  void PrepareReplay() override;
};
KESTREL_IGNORED_COMMAND(IgnoredCommandA, 652, false)
KESTREL_IGNORED_COMMAND(IgnoredCommandB, 56, true)
KESTREL_IGNORED_COMMAND(IgnoredCommandC, 466, false)
KESTREL_IGNORED_COMMAND(IgnoredCommandD, 369, true)
KESTREL_IGNORED_COMMAND(IgnoredCommandE, 365, true)

/// Players joining (message 1015, a list of player records): their characters and
/// agents are made; a replay first removes them, then adds them again.
class PlayersAddCommand final : public MessageCommand<PlayersAddCommand, net::BattleMessage1015> {
 public:
  void Execute() override;
  void PrepareReplay() override;
};

/// A static object's interaction; a missing or dead object is logged.
class StaticObjectInteractCommand final : public MessageCommand<StaticObjectInteractCommand, net::BattleMessage107> {
 public:
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    previous_ = 0;
    MessageCommand<StaticObjectInteractCommand, net::BattleMessage107>::Dispose();
  }

 private:
  int32_t previous_ = 0;
};

class SceneItemInteractCommand final : public MessageCommand<SceneItemInteractCommand, net::BattleMessage87> {
 public:
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    previous_ = 0;
    MessageCommand<SceneItemInteractCommand, net::BattleMessage87>::Dispose();
  }

 private:
  int32_t previous_ = 0;
};

}  // namespace kestrel::battle::routing
