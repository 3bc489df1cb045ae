#pragma once
// The agent states the server sets on the local player's agent (113): it is
// downed (downed again: the third downed form), taken into the second downed
// form, back into the main one, and up again. Main thread only.

#include <cstdint>

#include "character/core/AgentStates.h"

namespace kestrel::character {

class LocalCharacterAgent;

/// Hands the state to the agent's downed and revived entry points and its two downed notifications;
/// another code is logged and ignored.
void ApplyServerAgentState(LocalCharacterAgent& agent, int32_t code);

}  // namespace kestrel::character
