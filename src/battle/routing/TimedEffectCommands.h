#pragma once
// The server's timed effects on battle objects (the buffs of the objects the
// battle context knows by packed id): start, start through an update, stop,
// and a swap that stops one and starts another. Each becomes facade commands
// submitted locally, which the timeline records and replays; the received
// commands themselves are not recorded.

#include "battle/routing/PlainCommands.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::battle::routing {

KESTREL_PLAIN_COMMAND(TimedEffectStartCommand, 470, false)
KESTREL_PLAIN_COMMAND(TimedEffectStartCommandB, 472, false)
KESTREL_PLAIN_COMMAND(TimedEffectSwapCommand, 473, false)
KESTREL_PLAIN_COMMAND(TimedEffectStopCommand, 471, false)

}  // namespace kestrel::battle::routing
