#pragma once
// One listed player of a match result, as the result showcase builds its model.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Vector.h"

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
};

/// The last match result: field 0 and field 1 of the lobby's result record.
struct MatchResult {
  int field0 = 0;
  int field1 = 0;
};

}  // namespace kestrel::world
