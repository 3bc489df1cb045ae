#pragma once
// What a battle is loaded from: the battle-start message.

#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::session {

struct BattleLoadDescription {
  net::BattleMessage1006Fields Start;
};

}  // namespace kestrel::session
