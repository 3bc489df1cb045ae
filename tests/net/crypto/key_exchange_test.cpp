/*
 * Checks a Diffie-Hellman exchange modulo P = 2^128 - 159 with generator 5, from the 128-bit
 * arithmetic up to two sessions that agree on a key. A second implementation on the compiler's
 * native 128-bit type serves as reference, and small converters carry values between it, UInt128
 * and byte arrays. Byte arrays are little-endian throughout. KeyExchange answers wrong sizes with
 * an empty result or by leaving the buffers alone, while KeySession also refuses degenerate peer
 * values by throwing.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "TestBytes.h"
#include "net/crypto/KeyExchange.h"

namespace kestrel::net::crypto {
namespace {

using testing::Hex;
using u128 = unsigned __int128;

// Independent reference: native 128-bit words, most significant bit first.
const u128 kP = ~u128(0) - 158;  // 2^128 - 159

u128 AddModRef(u128 x, u128 y) {  // x, y < P
  u128 s = x + y;
  // s < x means the sum passed 2^128; the subtraction then wraps back to the right value. Both
  // inputs are below P, so one subtraction is enough: (P - 1) + (P - 1) gives P - 2.
  if (s < x || s >= kP) s -= kP;
  return s;
}
u128 MulModRef(u128 a, u128 b) {
  // AddModRef needs inputs below P, so a is reduced first. b is only read bit by bit and may be
  // any value.
  a %= kP;
  u128 r = 0;
  for (int bit = 127; bit >= 0; --bit) {
    // Double, then add: for b = 5, binary 101, r becomes a, 2a, then 4a + a.
    r = AddModRef(r, r);
    if ((b >> bit) & 1) r = AddModRef(r, a);
  }
  return r;
}
u128 PowModRef(u128 base, u128 e) {
  u128 r = 1;
  for (int bit = 127; bit >= 0; --bit) {
    // Square, then multiply: for e = 5, r becomes base, base^2, then base^4 * base. Exponent 0
    // leaves r at 1, for base 0 too.
    r = MulModRef(r, r);
    if ((e >> bit) & 1) r = MulModRef(r, base);
  }
  return r;
}

u128 ToNative(const UInt128& v) { return (u128(v.high) << 64) | v.low; }
// The constructor takes the high word first.
UInt128 FromNative(u128 v) { return UInt128(uint64_t(v >> 64), uint64_t(v)); }
u128 NativeFromBytes(std::span<const uint8_t> b) {
  u128 v = 0;
  // Starts with the most significant byte, b[15], so b[0] ends up lowest. The span must hold at
  // least 16 bytes.
  for (int i = 15; i >= 0; --i) v = (v << 8) | b[size_t(i)];
  return v;
}

const UInt128 kPrime = KeyExchange::Prime;
const UInt128 kOne = UInt128::FromUInt64(1);
// Constants in one file are initialised from top to bottom, so this one must stay below the two it
// uses.
const UInt128 kPMinus1 = UInt128::Subtract(kPrime, kOne);

TEST(UInt128Test, ByteMappingIsLittleEndian) {
  KeyBytes five{};
  five[0] = 5;
  EXPECT_EQ(UInt128::FromBytes(five), UInt128::FromUInt64(5));
  KeyBytes top{};
  // Byte 15 is the highest, so 0x80 there sets bit 127, the top bit of the high word.
  top[15] = 0x80;
  EXPECT_EQ(UInt128::FromBytes(top), UInt128(0x8000000000000000ull, 0));
  const auto bytes = Hex("0102030405060708 090a0b0c0d0e0f10");
  UInt128 v = UInt128::FromBytes(std::span<const uint8_t, 16>(bytes.data(), 16));
  EXPECT_EQ(v, UInt128(0x100f0e0d0c0b0a09ull, 0x0807060504030201ull));
  KeyBytes back;
  UInt128::ToBytes(v, back);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin()));
}

TEST(UInt128Test, WordArithmeticWrapsAndCarries) {
  const UInt128 max(~0ull, ~0ull);
  EXPECT_EQ(UInt128::Add(max, kOne), UInt128());
  // A full low word plus one carries into the high word; the subtraction of 1 from (1, 0) below
  // borrows the other way.
  EXPECT_EQ(UInt128::AddUInt64(UInt128(0, ~0ull), 1), UInt128(1, 0));
  EXPECT_EQ(UInt128::Subtract(UInt128(), kOne), max);
  EXPECT_EQ(UInt128::Subtract(UInt128(1, 0), kOne), UInt128(0, ~0ull));
  // The high word decides first, even though the low word of the second value is larger.
  EXPECT_EQ(UInt128::Compare(UInt128(1, 0), UInt128(0, ~0ull)), 1);
  EXPECT_EQ(UInt128::Compare(UInt128(0, 3), UInt128(0, 4)), -1);
  EXPECT_EQ(UInt128::Compare(max, max), 0);
}

TEST(UInt128Test, ModularEdgeCases) {
  // P - 1 is -1 modulo P, and its square is 1.
  EXPECT_EQ(UInt128::MulMod(kPMinus1, kPMinus1), kOne);
  // Fermat's little theorem: for prime P, a base that P does not divide gives 1 when raised to P -
  // 1.
  EXPECT_EQ(UInt128::ModPow(KeyExchange::Generator, kPMinus1), kOne);
  const UInt128 base = UInt128::FromUInt64(0x123456789abcdefull);
  EXPECT_EQ(UInt128::ModPow(base, UInt128()), kOne);
  EXPECT_EQ(UInt128::ModPow(base, kOne), base);
  // A base above P is reduced once; exponent one gives the reduced base.
  const UInt128 pPlus3 = UInt128::AddUInt64(kPrime, 3);
  EXPECT_EQ(UInt128::ModPow(pPlus3, kOne), UInt128::FromUInt64(3));
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20; ++i) {
    UInt128 e(rng(), rng());
    EXPECT_EQ(UInt128::ModPow(pPlus3, e), UInt128::ModPow(UInt128::FromUInt64(3), e));
  }
}

// Bases at and around P against small and large exponents: every result is
// the reduced power and below P, whichever entry point computes it.
TEST(UInt128Test, EdgeBasesAndExponentsGiveReducedResults) {
  // The last base is P + 158 and reduces to 158; P itself reduces to 0.
  const u128 bases[] = {0, 1, kP - 1, kP, ~u128(0)};
  const u128 exponents[] = {0, 1, 2, kP - 1};
  for (u128 b : bases) {
    for (u128 e : exponents) {
      SCOPED_TRACE(::testing::Message() << "base " << std::hex << uint64_t(b >> 64) << ":" << uint64_t(b)
                                        << " exponent " << uint64_t(e >> 64) << ":" << uint64_t(e));
      const u128 want = PowModRef(b % kP, e);
      ASSERT_LT(want, kP);
      EXPECT_EQ(ToNative(UInt128::ModPow(FromNative(b), FromNative(e))), want);
      EXPECT_EQ(ToNative(UInt128::PowSquareMultiply(FromNative(b), FromNative(e))), want);
      KeyBytes base{}, exponent{};
      UInt128::ToBytes(FromNative(b), base);
      UInt128::ToBytes(FromNative(e), exponent);
      // The private value comes first and is the exponent; the peer value is the base.
      std::optional<KeyBytes> shared = KeyExchange::ComputeSharedKey(exponent, base);
      // Must stop the test here, because reading an empty optional below would be undefined.
      ASSERT_TRUE(shared);
      EXPECT_EQ(NativeFromBytes(*shared), want);
    }
  }
  // The case that used to come back unreduced: P to the first power is 0.
  EXPECT_EQ(UInt128::ModPow(kPrime, kOne), UInt128());
}

TEST(UInt128Test, AgreesWithIndependentArithmetic) {
  std::mt19937_64 rng(42);
  // Values near the ends of the range are where carries and the P - a
  // comparison go wrong.
  std::vector<u128> specials = {0, 1, 2, kP - 1, kP - 2, u128(~0ull), u128(1) << 127, (u128(1) << 127) - 1};
  for (int i = 0; i < 40; ++i) specials.push_back((u128(rng()) << 64 | rng()) % kP);
  for (u128 a : specials) {
    // a is below P in every case, while the last b is a raw 128-bit draw that may lie above it.
    for (u128 b : {specials[size_t(rng() % specials.size())], kP - 1, u128(rng()) << 64 | rng()}) {
      ASSERT_EQ(ToNative(UInt128::MulMod(FromNative(a), FromNative(b))), MulModRef(a, b));
    }
  }
  for (int i = 0; i < 30; ++i) {
    const u128 base = u128(rng()) << 64 | rng();  // any 128-bit value, reduced by ModPow
    const u128 e = u128(rng()) << 64 | rng();
    ASSERT_EQ(ToNative(UInt128::ModPow(FromNative(base), FromNative(e))), PowModRef(base % kP, e));
  }
}

TEST(KeyExchangeTest, PublicAndSharedValuesMatchReference) {
  // Values also computed with Python's pow(5, x, 2**128 - 159), which checks
  // the reference above.
  const auto privA = Hex("0102030405060708090a0b0c0d0e0f10");
  const auto privB = Hex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
  const auto pubA = KeyExchange::PublicFromPrivate(privA);
  const auto pubB = KeyExchange::PublicFromPrivate(privB);
  ASSERT_TRUE(pubA && pubB);
  EXPECT_EQ(std::vector<uint8_t>(pubA->begin(), pubA->end()), Hex("8bacb724ce621dd5be89f2450c32d794"));
  EXPECT_EQ(std::vector<uint8_t>(pubB->begin(), pubB->end()), Hex("d99eae93b88af89048fb580e54c86126"));
  EXPECT_EQ(NativeFromBytes(*pubA), PowModRef(5, NativeFromBytes(privA)));
  const auto sharedAB = KeyExchange::ComputeSharedKey(privA, *pubB);
  const auto sharedBA = KeyExchange::ComputeSharedKey(privB, *pubA);
  ASSERT_TRUE(sharedAB && sharedBA);
  // Both sides reach the same number, since (5^b)^a = (5^a)^b modulo P.
  EXPECT_EQ(*sharedAB, *sharedBA);
  EXPECT_EQ(std::vector<uint8_t>(sharedAB->begin(), sharedAB->end()), Hex("2e733270f09ccbbd6003435c2ff8a369"));

  // A private value of one gives the generator itself.
  KeyBytes one{};
  // Byte 0 is the lowest, so this is the number 1, and 5^1 = 5 is expected back.
  one[0] = 1;
  KeyBytes five{};
  five[0] = 5;
  EXPECT_EQ(KeyExchange::PublicFromPrivate(one), five);
  // Zero as the peer value is plain arithmetic here (the session rejects it).
  EXPECT_EQ(KeyExchange::ComputeSharedKey(privA, KeyBytes{}), KeyBytes{});
}

TEST(KeyExchangeTest, WrongSizesGiveNothing) {
  std::vector<uint8_t> short15(15, 0xAA), right(16, 0xBB);
  std::vector<uint8_t> pub16(16, 0x11), priv16(16, 0x22);
  // Each call has one buffer of the wrong size and one of the right size. Nothing is returned, so
  // the refusal shows only in that neither buffer changes.
  KeyExchange::MakeKeyPair(short15, priv16);
  KeyExchange::MakeKeyPair(pub16, short15);
  EXPECT_EQ(short15, std::vector<uint8_t>(15, 0xAA));
  EXPECT_EQ(pub16, std::vector<uint8_t>(16, 0x11));
  EXPECT_EQ(priv16, std::vector<uint8_t>(16, 0x22));
  EXPECT_FALSE(KeyExchange::ComputeSharedKey(short15, right));
  EXPECT_FALSE(KeyExchange::ComputeSharedKey(right, short15));
  EXPECT_FALSE(KeyExchange::ComputeSharedKey({}, right));
  EXPECT_FALSE(KeyExchange::PublicFromPrivate(short15));
  EXPECT_FALSE(KeyExchange::PublicFromPrivate(std::vector<uint8_t>(17)));
}

TEST(KeyExchangeTest, MakeKeyPairDrawsFreshPrivateValues) {
  // Left uninitialised, since MakeKeyPair writes all 16 bytes of both arrays.
  KeyBytes pub1, priv1, pub2, priv2;
  KeyExchange::MakeKeyPair(pub1, priv1);
  KeyExchange::MakeKeyPair(pub2, priv2);
  EXPECT_NE(priv1, priv2);
  EXPECT_EQ(NativeFromBytes(pub1), PowModRef(5, NativeFromBytes(priv1)));
}

TEST(KeySessionTest, TwoSessionsDeriveTheSameStreamKey) {
  KeySession a, b;
  EXPECT_NE(std::vector<uint8_t>(a.PublicKey().begin(), a.PublicKey().end()),
            std::vector<uint8_t>(b.PublicKey().begin(), b.PublicKey().end()));
  // Until a key is derived the stream key is all zeros, so it must not be used before
  // DeriveStreamKey has succeeded.
  EXPECT_TRUE(std::all_of(a.StreamKey().begin(), a.StreamKey().end(), [](uint8_t x) { return x == 0; }));
  a.DeriveStreamKey(b.PublicKey());
  b.DeriveStreamKey(a.PublicKey());
  EXPECT_TRUE(std::equal(a.StreamKey().begin(), a.StreamKey().end(), b.StreamKey().begin()));
  // Bytes 16 to 31 repeat bytes 0 to 15.
  EXPECT_TRUE(std::equal(a.StreamKey().begin(), a.StreamKey().begin() + 16, a.StreamKey().begin() + 16));
  EXPECT_FALSE(std::all_of(a.StreamKey().begin(), a.StreamKey().end(), [](uint8_t x) { return x == 0; }));
}

TEST(KeySessionTest, BadPeerValuesThrowAndKeepTheStreamKey) {
  KeySession a, b;
  a.DeriveStreamKey(b.PublicKey());
  // A copy, so that a later change inside the session cannot change the value compared against.
  const std::vector<uint8_t> before(a.StreamKey().begin(), a.StreamKey().end());
  // Lowest byte first, so P begins with 61. Peer 1 always gives shared value 1, and P - 1 gives
  // only 1 or P - 1, whatever the private value is; neither can make a secret.
  const std::vector<std::vector<uint8_t>> bad = {
      {},                                  // missing
      std::vector<uint8_t>(15, 3),         // short
      std::vector<uint8_t>(17, 3),         // long
      std::vector<uint8_t>(16, 0),         // 0: shared value 0
      Hex("01000000000000000000000000000000"),  // 1
      Hex("60ffffffffffffffffffffffffffffff"),  // P - 1
      Hex("61ffffffffffffffffffffffffffffff"),  // P
      Hex("ffffffffffffffffffffffffffffffff"),  // above P
  };
  for (const auto& peer : bad) {
    EXPECT_THROW(a.DeriveStreamKey(peer), std::invalid_argument) << KeySession::ToHex(peer);
    // Checked after each refusal: the peer value has to be judged before the stored key is
    // touched.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), a.StreamKey().begin()));
  }
  // 2 and P - 2 are the two ends of the accepted range, right beside the refused 1 and P - 1.
  EXPECT_TRUE(KeyExchange::IsAcceptablePeerPublic(Hex("02000000000000000000000000000000")));
  EXPECT_TRUE(KeyExchange::IsAcceptablePeerPublic(Hex("5fffffffffffffffffffffffffffffff")));  // P - 2
}

TEST(KeySessionTest, ToHexIsTwoLowerCaseDigitsPerByte) {
  EXPECT_EQ(KeySession::ToHex({}), "");
  // 00 and 0a show that leading zeros are kept, so the text has twice as many characters as there
  // are bytes.
  EXPECT_EQ(KeySession::ToHex(Hex("00ff0a")), "00ff0a");
}

}  // namespace
}  // namespace kestrel::net::crypto
