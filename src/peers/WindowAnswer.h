#pragma once
// The server's word on the client's window entry from its rope (17): the
// client's character swings in, and stays in the rappel-entry state until this
// answer says whether it got through (a value other than 0) or goes back onto
// the rope where it began (0). The match thread only.

#include "net/battle/messages/messages_events.gen.h"

namespace kestrel::peers {

/// The answer (1144) to a window entry: through while the round is played, else back onto the rope.
net::BattleMessage1144 WindowEntryAnswer(bool playing);

}  // namespace kestrel::peers
