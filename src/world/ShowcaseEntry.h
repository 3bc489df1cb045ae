#pragma once
// One listed player of a match result, as the result showcase builds its model.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Vector.h"

namespace kestrel::battle {
class IBattleCharacter;
}

namespace kestrel::world {

struct ShowcaseEntry {
  std::vector<int64_t> attachmentIdsA;
  std::vector<int64_t> attachmentIdsB;
  int64_t value = 0;
  int bodyId = 0;
  int skinSetId = -1;
  int skinValueA = 0;
  int skinValueB = 0;
  int itemIdA = 0;
  int itemIdB = 0;
  /// From the character's spawn info.
  std::string displayName;
  int configId = 0;
  /// Set when the entry's model is placed on an anchor.
  engine::Vector3 anchorPosition;
  bool placed = false;

  /// The entry of a listed player from its character: the display name and
  /// configuration id of its spawn info, the character row's id as the body,
  /// the spawn info's skin set (-1 without one) and two skin parts, and the
  /// item ids of its two loadout items (0 for a missing one). Only the player
  /// uid is set without a character. The attachment lists stay empty: no item
  /// kind carries attachments yet.
  static ShowcaseEntry FromCharacter(const battle::IBattleCharacter* character, int64_t uid);
};

/// The last match result: field 0 and field 1 of the lobby's result record.
struct MatchResult {
  int field0 = 0;
  int field1 = 0;
};

}  // namespace kestrel::world
