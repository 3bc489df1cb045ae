#pragma once
// Received commands for the map's zones and switchable devices, found by
// their prop id in the battle context (an object of another type counts as
// absent), and the two battle-wide messages the context raises as events.

#include <vector>

#include "battle/routing/PlainCommands.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::battle::routing {

KESTREL_PLAIN_COMMAND(ZoneFlagCommand, 127, false)
KESTREL_PLAIN_COMMAND(ZoneRecordCommand, 454, false)
KESTREL_PLAIN_COMMAND(ZoneFloatCommand, 455, false)
/// Stage 0 with a character id also records the character's height offset.
KESTREL_PLAIN_COMMAND(ZoneStageCommand, 48, false)
KESTREL_PLAIN_COMMAND(ContextEventCommandA, 102, true)
KESTREL_PLAIN_COMMAND(ContextEventCommandB, 114, true)
/// Triggers a static object; a replay triggers it again.
KESTREL_PLAIN_COMMAND(ObjectTriggerCommand, 383, true)
/// The camera prop's look from the server (the two optional angles).
KESTREL_PLAIN_COMMAND(PropHitCommand, 109, true)

/// Breaks a destructible prop; an absent or broken one is logged. A replay
/// marks the prop whole again (its mesh and debris stay) so that the replayed
/// break runs.
class PropBreakCommand final : public MessageCommand<PropBreakCommand, net::BattleMessage103> {
 public:
  void Execute() override;
  void PrepareReplay() override;
};

/// A region volume's state with the message's values; a replay reverts it first.
class VolumeStateCommand final : public MessageCommand<VolumeStateCommand, net::BattleMessage52> {
 public:
  void Execute() override;
  void PrepareReplay() override;
};

/// Activates a zone with the message's ids; a replay deactivates it first.
class ZoneActivationCommand final : public MessageCommand<ZoneActivationCommand, net::BattleMessage47> {
 public:
  void Execute() override;
  void PrepareReplay() override;
};

/// Triggers a switchable device; a replay reverts the trigger first.
class SwitchableObjectCommand final : public MessageCommand<SwitchableObjectCommand, net::BattleMessage44> {
 public:
  void Execute() override;
  void PrepareReplay() override;
};

}  // namespace kestrel::battle::routing
