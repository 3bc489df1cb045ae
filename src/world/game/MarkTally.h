#pragma once
// What the local player's marks on the map came to in this process: the marks
// placed, and the tries whose ray met nothing (the host's summary reads it).

namespace kestrel::world {

struct MarkTally {
  int placed = 0;
  int missed = 0;
};

const MarkTally& MarkTotals();

}  // namespace kestrel::world
