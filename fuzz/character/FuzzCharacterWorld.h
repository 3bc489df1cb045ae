#pragma once
// What the character fuzz targets share: a live battle with the small
// character tables, the item kinds, the least views and the character hooks,
// a spawn record of character config 1 with loadouts 1001 and 1002, and a
// little-endian reader that stops at the end of the input.

#include "character/LiveCharacterBattle.h"
#include "support/FuzzBytes.h"

namespace kestrel::fuzzing {

inline void Check(bool ok) { testing::FuzzCheck(ok); }

using CharacterFuzzWorld = character::testing::LiveCharacterBattle;

template <class T>
T Read(const uint8_t*& p, const uint8_t* end) {
  return testing::FuzzRead<T>(p, end);
}

}  // namespace kestrel::fuzzing
