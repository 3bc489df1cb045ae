#pragma once
// Received feedback answers for the battle's objective controller (its value,
// the site the device is in, one site's state kind), and the hints that name
// a player in that player's team colour. The round's active sites (652) go to
// the controller straight from the router.

#include "battle/commands/CommandLayers.h"
#include "battle/routing/PlainCommands.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::battle::routing {

KESTREL_PLAIN_COMMAND(FeedbackValueCommand, 655, false)
KESTREL_PLAIN_COMMAND(FeedbackSetValueCommand, 654, false)
KESTREL_PLAIN_COMMAND(FeedbackSelectCommand, 661, false)
KESTREL_PLAIN_COMMAND(FeedbackEntryCommand, 651, false)
/// Hint 1 naming the player.
KESTREL_PLAIN_COMMAND(PlayerNameHintCommand, 386, true)
/// Hint 2 naming the player; bound to message 1196, whose body starts with the player byte.
KESTREL_PLAIN_COMMAND(PlayerNameHintCommandB, 1196, true)

/// Shows the name hint of the player in the player's team colour and white; nothing without a spawn record.
void ShowPlayerNameHint(int hintId, int playerId);

}  // namespace kestrel::battle::routing
