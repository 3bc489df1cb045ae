#pragma once
// Masks of small int values: bit (value & 31) for each value, so 33 shares bit 1.

#include <cstdint>
#include <vector>

namespace kestrel {

class IntMask {
 public:
  static int32_t FromValues(const std::vector<int32_t>& values) {
    uint32_t mask = 0;
    for (int32_t v : values) mask |= 1u << (v & 31);
    return static_cast<int32_t>(mask);
  }
  static bool Contains(int32_t mask, int32_t value) { return (static_cast<uint32_t>(mask) >> (value & 31)) & 1u; }
};

}  // namespace kestrel
