#pragma once
// What the bot sees of the local character in the running battle: where it
// is and faces, the rounds in its weapon, the loadout item in hand. Read-only;
// main thread only.

#include "bot/Bot.h"

namespace kestrel::bot {

/// The local character of the current battle; not present without a battle,
/// a local agent, its character, or when the character is dead.
BotView ObserveLocalCharacter();

}  // namespace kestrel::bot
