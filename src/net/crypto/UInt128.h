#pragma once
// Unsigned 128-bit value on two 64-bit words, with the arithmetic modulo the
// key agreement's prime. Fixed size, no heap, no 256-bit intermediate.
#include <cstdint>
#include <span>

namespace kestrel::net::crypto {

struct UInt128 {
  uint64_t low = 0;
  uint64_t high = 0;

  constexpr UInt128() = default;
  constexpr UInt128(uint64_t high_, uint64_t low_) : low(low_), high(high_) {}
  static constexpr UInt128 FromUInt64(uint64_t v) { return UInt128(0, v); }

  friend constexpr bool operator==(const UInt128&, const UInt128&) = default;

  bool IsZero() const { return (low | high) == 0; }
  bool IsOdd() const { return (low & 1u) != 0; }

  /// 16 bytes in little-endian order: bytes 0-7 are the low word, 8-15 the high word.
  static UInt128 FromBytes(std::span<const uint8_t, 16> bytes);
  static void ToBytes(const UInt128& value, std::span<uint8_t, 16> bytes);

  /// 1 if a > b, -1 if a < b, 0 if equal.
  static int Compare(const UInt128& a, const UInt128& b);
  static UInt128 Add(const UInt128& a, const UInt128& b);
  static UInt128 AddUInt64(const UInt128& a, uint64_t c);
  static UInt128 Subtract(const UInt128& a, const UInt128& b);
  static UInt128 ShiftRight1(const UInt128& a);

  /// a * b mod P by double-and-add; requires a <= P (P itself acts as 0).
  static UInt128 MulMod(UInt128 a, UInt128 b);
  /// base^exponent mod P, square-and-multiply from the top bit. Any 128-bit
  /// base (reduced first); the result is always below P.
  static UInt128 PowSquareMultiply(const UInt128& base, const UInt128& exponent);
  /// base^exponent mod P for any 128-bit base; the result is always below P.
  static UInt128 ModPow(UInt128 base, const UInt128& exponent);
  /// The value mod P: every 128-bit value is below 2P, so one subtraction does.
  static UInt128 Reduce(const UInt128& a);
};

}  // namespace kestrel::net::crypto
