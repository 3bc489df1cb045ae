#pragma once
// The server's full state of the local character as its state record carries it,
// read into the agent's snapshot record.

#include "character/local_agent/LocalCharacterAgent.h"

namespace kestrel::net {
struct CharacterStateData;
}

namespace kestrel::battle {
class IBattleAgent;
}

namespace kestrel::character {

/// Field1 partial, Field6 the pose, Fields 7 to 10 the two valued items and their values (id 0: none), Fields 11
/// and 12 the display pair, Field17 the hand pair's 16-bit ids, Fields 21 to 23 life state, kind and lean, Field32
/// the traversal part (its number the bits, its record's two floats the yaw and the value), Field33 the anchor
/// (id, second end), Field34 the item states (an absent state is 0).
LocalCharacterAgent::Snapshot SnapshotFromState(const net::CharacterStateData& state);

/// What the battle's message installs to apply the state: the local agent applies the snapshot; another agent
/// is logged.
void ApplyCharacterState(battle::IBattleAgent& agent, const net::CharacterStateData& state);

}  // namespace kestrel::character
