#include "net/crypto/UInt128.h"

#include "net/crypto/KeyExchange.h"

namespace kestrel::net::crypto {

UInt128 UInt128::FromBytes(std::span<const uint8_t, 16> bytes) {
  UInt128 v;
  for (int i = 7; i >= 0; --i) {
    v.low = (v.low << 8) | bytes[static_cast<size_t>(i)];
    v.high = (v.high << 8) | bytes[static_cast<size_t>(8 + i)];
  }
  return v;
}

void UInt128::ToBytes(const UInt128& value, std::span<uint8_t, 16> bytes) {
  for (size_t i = 0; i < 8; ++i) {
    bytes[i] = static_cast<uint8_t>(value.low >> (8 * i));
    bytes[8 + i] = static_cast<uint8_t>(value.high >> (8 * i));
  }
}

int UInt128::Compare(const UInt128& a, const UInt128& b) {
  if (a.high != b.high) return a.high > b.high ? 1 : -1;
  if (a.low != b.low) return a.low > b.low ? 1 : -1;
  return 0;
}

UInt128 UInt128::Add(const UInt128& a, const UInt128& b) {
  UInt128 r;
  r.low = a.low + b.low;
  r.high = a.high + b.high + (r.low < a.low ? 1u : 0u);
  return r;
}

UInt128 UInt128::AddUInt64(const UInt128& a, uint64_t c) { return Add(a, FromUInt64(c)); }

UInt128 UInt128::Subtract(const UInt128& a, const UInt128& b) {
  UInt128 r;
  r.low = a.low - b.low;
  r.high = a.high - b.high - (a.low < b.low ? 1u : 0u);
  return r;
}

UInt128 UInt128::ShiftRight1(const UInt128& a) { return UInt128(a.high >> 1, (a.low >> 1) | (a.high << 63)); }

UInt128 UInt128::MulMod(UInt128 a, UInt128 b) {
  const UInt128 p = KeyExchange::Prime;
  UInt128 acc;
  while (!b.IsZero()) {
    if (b.IsOdd()) {
      // acc + a may not fit in 128 bits: compare against P - a instead.
      const UInt128 d = Subtract(p, a);
      acc = Compare(acc, d) >= 0 ? Subtract(acc, d) : Add(acc, a);
    }
    // 2a mod P: when 2a passes P, adding 2^128 - P modulo 2^128 subtracts P.
    const UInt128 twice = Add(a, a);
    a = Compare(a, Subtract(p, a)) >= 0 ? AddUInt64(twice, KeyExchange::PrimeComplement) : twice;
    b = ShiftRight1(b);
  }
  return acc;
}

UInt128 UInt128::Reduce(const UInt128& a) {
  return Compare(a, KeyExchange::Prime) >= 0 ? Subtract(a, KeyExchange::Prime) : a;
}

namespace {
// base < P here, so every intermediate and the result stay below P.
UInt128 PowReduced(const UInt128& base, const UInt128& exponent) {
  if (exponent.IsZero()) return UInt128::FromUInt64(1);
  if (exponent == UInt128::FromUInt64(1)) return base;
  UInt128 r = PowReduced(base, UInt128::ShiftRight1(exponent));
  r = UInt128::MulMod(r, r);
  if (exponent.IsOdd()) r = UInt128::MulMod(r, base);
  return r;
}
}  // namespace

UInt128 UInt128::PowSquareMultiply(const UInt128& base, const UInt128& exponent) {
  // A base of P (or above) reduced here, or exponent 1 would hand it back unreduced.
  return PowReduced(Reduce(base), exponent);
}

UInt128 UInt128::ModPow(UInt128 base, const UInt128& exponent) { return PowSquareMultiply(base, exponent); }

}  // namespace kestrel::net::crypto
