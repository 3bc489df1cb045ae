#pragma once
// The received relays of other players' actions (and a few companions): each
// command finds the acting player's agent in the running session and hands the
// message's fields to one operation of the agent's remote-character or
// equipment interface. Most skip the echo of the local player's own request,
// which the local player applied already. Recorded commands stay in the
// session's history and run again in a replay.

#include <cstdint>

#include "battle/commands/CommandLayers.h"
#include "battle/routing/PlainCommands.h"
#include "character/core/CharacterValues.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::battle::routing {

// Movement, pose and state relays.
KESTREL_PLAIN_COMMAND(Message4Command, 4, false)
KESTREL_PLAIN_COMMAND(Message6Command, 6, false)
KESTREL_PLAIN_COMMAND(Message8Command, 8, false)
KESTREL_PLAIN_COMMAND(Message10Command, 10, false)
KESTREL_PLAIN_COMMAND(Message12Command, 12, false)
KESTREL_PLAIN_COMMAND(Message14Command, 14, false)
KESTREL_PLAIN_COMMAND(Message16Command, 16, false)
KESTREL_PLAIN_COMMAND(Message18Command, 18, false)
KESTREL_PLAIN_COMMAND(Message24Command, 24, false)
KESTREL_PLAIN_COMMAND(Message28Command, 28, false)
KESTREL_PLAIN_COMMAND(Message30Command, 30, false)
KESTREL_PLAIN_COMMAND(Message32Command, 32, false)
KESTREL_PLAIN_COMMAND(Message64Command, 64, false)
KESTREL_PLAIN_COMMAND(Message116Command, 116, false)
KESTREL_PLAIN_COMMAND(Message158Command, 158, false)
KESTREL_PLAIN_COMMAND(Message161Command, 161, false)
KESTREL_PLAIN_COMMAND(Message165Command, 165, false)
KESTREL_PLAIN_COMMAND(Message237Command, 237, false)
KESTREL_PLAIN_COMMAND(Message381Command, 381, false)
KESTREL_PLAIN_COMMAND(PlaceableReportCommand, 385, false)
KESTREL_PLAIN_COMMAND(Message236Command, 236, true)
KESTREL_PLAIN_COMMAND(ShotRelayCommand, 156, false)
KESTREL_PLAIN_COMMAND(RemotePoseCommand, 2, false)
// Item and action relays.
KESTREL_PLAIN_COMMAND(RemoteMoveCommand, 26, false)
KESTREL_PLAIN_COMMAND(RemoteItemActionCommand, 192, false)
KESTREL_PLAIN_COMMAND(RemoteIdValueCommand, 405, false)
KESTREL_PLAIN_COMMAND(RemoteActionStateCommand, 194, false)
KESTREL_PLAIN_COMMAND(RemoteValueFlagCommand, 118, false)
KESTREL_PLAIN_COMMAND(RemoteActiveItemCommand, 509, false)
KESTREL_PLAIN_COMMAND(RemoteItemSwitchCommand, 511, false)
KESTREL_PLAIN_COMMAND(RemoteValueCommand, 461, false)
KESTREL_PLAIN_COMMAND(RemoteSignalCommand, 349, true)
KESTREL_PLAIN_COMMAND(RemoteIdPartsCommand, 168, false)
KESTREL_PLAIN_COMMAND(RemoteItemLaunchCommand, 163, false)
KESTREL_PLAIN_COMMAND(RemoteItemTargetCommand, 401, true)
KESTREL_PLAIN_COMMAND(RemoteItemTargetIdCommand, 403, false)
KESTREL_PLAIN_COMMAND(RemoteWeaponEventCommand, 412, true)

/// Kept in the history, and does nothing.
KESTREL_IGNORED_COMMAND(IgnoredRelay54Command, 54, true)

/// The second player's target: attached when run, detached when a replay takes it back.
class Message227Command final : public MessageCommand<Message227Command, net::BattleMessage227> {
 public:
  void Execute() override;
  void PrepareReplay() override;
};

/// The items a player shows; a replay first puts back the pair shown before.
class DisplayItemsCommand final : public MessageCommand<DisplayItemsCommand, net::BattleMessage196> {
 public:
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    previous_ = {0, 0};
    MessageCommand<DisplayItemsCommand, net::BattleMessage196>::Dispose();
  }

 private:
  std::pair<int32_t, int32_t> previous_{0, 0};
};

/// A placement relay: mode 1 places (undone in a replay), modes 2 and 3 pass the value.
class PlacementRelayCommand final : public MessageCommand<PlacementRelayCommand, net::BattleMessage361> {
 public:
  void Execute() override;
  void PrepareReplay() override;
};

/// Attaches the object registered under the relayed id (mode 1) or passes its low 32 bits (mode 2).
class AttachKeyObjectCommand final : public MessageCommand<AttachKeyObjectCommand, net::BattleMessage365> {
 public:
  void Execute() override;
  void PrepareReplay() override {}
};

}  // namespace kestrel::battle::routing
