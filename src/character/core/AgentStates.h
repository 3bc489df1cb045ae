#pragma once
// The agent states the server sets on a player's agent (113): it is downed
// (downed again: the third downed form, for the local player), taken into the
// second downed form, back into the main one, and up again.

#include <cstdint>

namespace kestrel::character {

inline constexpr int32_t kAgentStateDowned = 1;
inline constexpr int32_t kAgentStateSecondForm = 2;
inline constexpr int32_t kAgentStateMainForm = 3;
inline constexpr int32_t kAgentStateRevived = 4;

}  // namespace kestrel::character
