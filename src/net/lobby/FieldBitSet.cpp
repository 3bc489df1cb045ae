/*
 * Sizes, clears and scans the words behind the has-bits.
 */
#include "net/lobby/FieldBitSet.h"

#include <stdexcept>
#include <string>

namespace kestrel::net {

// Rounds up to whole words: 33 fields give (33 + 31) / 32 = 2. A negative count sizes to 0 here,
// so the body's throw reports it.
FieldBitSet::FieldBitSet(int fieldCount)
    : words_(fieldCount > 0 ? static_cast<size_t>(fieldCount + BitsPerWord - 1) / BitsPerWord : 0, 0u) {
  if (fieldCount < 0) throw std::invalid_argument("field count must not be negative");
}

void FieldBitSet::ClearAll() {
  for (uint32_t& w : words_) w = 0;
}

bool FieldBitSet::Any() const {
  for (uint32_t w : words_) {
    if (w) return true;
  }
  return false;
}

void FieldBitSet::ThrowRange(int index) {
  throw std::out_of_range("field bit index out of range: " + std::to_string(index));
}

}  // namespace kestrel::net
