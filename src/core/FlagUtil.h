#pragma once
// One-line tests on 32-bit integers used as flag sets. Bit numbers are taken
// modulo 32, so bit 33 is bit 1.

#include <cstdint>

namespace kestrel {

struct FlagUtil {
  static constexpr int32_t Bit(int bit) {
    return static_cast<int32_t>(uint32_t{1} << (static_cast<uint32_t>(bit) & 31u));
  }
  static constexpr bool HasBit(int32_t value, int bit) { return (value & Bit(bit)) != 0; }
  static constexpr bool HasAny(int32_t value, int32_t mask) { return (value & mask) != 0; }
  /// True for mask 0.
  static constexpr bool HasAll(int32_t value, int32_t mask) { return (value & mask) == mask; }
  /// True for mask 0.
  static constexpr bool HasNone(int32_t value, int32_t mask) { return (value & mask) == 0; }
};

/// Marks an integer field as a flag set for editing tools; no effect at run time.
struct FlagFieldMarker {};

}  // namespace kestrel
