#pragma once
// Received commands that change players' state rather than replay a movement:
// a kill (undone before a replay runs it again), the answer to the local
// player's item use and the end of that use, the hits of a remote player's
// shot, and the items a target character shows.

#include <vector>

#include "battle/commands/CommandLayers.h"
#include "battle/session/BattleSession.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::battle::routing {

/// A kill: the victim dies and the kill notices are raised; a replay first brings the victim back.
class PlayerKilledCommand final : public MessageCommand<PlayerKilledCommand, net::BattleMessage51> {
 public:
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    saved_ = KillLoadout();
    MessageCommand<PlayerKilledCommand, net::BattleMessage51>::Dispose();
  }
  const KillLoadout& GetSaved() const { return saved_; }

 private:
  KillLoadout saved_;
};

/// Accepted for results 0 and 2 (announced for 0 only); refused otherwise.
class ItemUseResultCommand final : public MessageCommand<ItemUseResultCommand, net::BattleMessage140> {
 public:
  bool IsRecorded() const override { return false; }
  void Execute() override;
  void PrepareReplay() override {}
};

/// The local player's item whose use ended; another player's changes nothing.
class ItemConsumedCommand final : public MessageCommand<ItemConsumedCommand, net::BattleMessage138> {
 public:
  void Execute() override;
  void PrepareReplay() override {}
};

/// A remote player's shot: its presentation and up to four hit points, then the context's event.
class ShotHitsCommand final : public MessageCommand<ShotHitsCommand, net::BattleMessage20> {
 public:
  void Execute() override;
  void PrepareReplay() override {}
};

/// The trails of a remote shot. The message's records carry two numbers each and no ends, so
/// they name a player (the first number's low byte) but draw nothing until the ends come.
class ShotTrailsCommand final : public MessageCommand<ShotTrailsCommand, net::BattleMessage45> {
 public:
  void Execute() override;
  void PrepareReplay() override {}
  /// The trails of the message as the session takes them.
  static void ReadTrails(const net::BattleMessage45& message, std::vector<ShotTrail>& trails);
};

/// The target character shows the actor's item pair (message 62).
class TargetDisplayCommand final : public MessageCommand<TargetDisplayCommand, net::BattleMessage62> {
 public:
  void Execute() override;
  void PrepareReplay() override {}
};

/// As TargetDisplayCommand, for message 61.
class TargetDisplayCommandB final : public MessageCommand<TargetDisplayCommandB, net::BattleMessage61> {
 public:
  void Execute() override;
  void PrepareReplay() override {}
};

}  // namespace kestrel::battle::routing
