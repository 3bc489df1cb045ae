#pragma once
// What the local character's knock-down and downed forms did in the run, for
// its summary: knock-downs begun, entries into the downed form, and the
// times it got up again out of either.

namespace kestrel::character {

struct DownedTally {
  int knockDowns = 0;
  int downed = 0;
  int upAgain = 0;
};

DownedTally& GetDownedTally();

}  // namespace kestrel::character
