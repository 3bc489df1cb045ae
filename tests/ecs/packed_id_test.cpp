/*
 * Checks the value behaviour of packed ids and of id-index pairs: order, equality, hash, text and
 * the trips to signed and wire forms. The all-ones id recurs because it is the largest unsigned
 * value but -1 when signed, so a signed comparison or signed text would show at once.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "ecs/PackedId.h"

namespace kestrel::ecs {
namespace {

// A wire field of the shape the battle protocol uses.
struct WireU64 {
  WireU64() = default;
  explicit WireU64(uint64_t v) : value(v) {}
  operator uint64_t() const { return value; }
  uint64_t value = 0;
};

TEST(PackedId, UnsignedOrderTextAndSignedView) {
  PackedId all(~uint64_t{0});
  PackedId one(1);
  EXPECT_EQ(all.ToString(), "18446744073709551615");
  EXPECT_EQ(all.CompareTo(one), 1);
  EXPECT_EQ(one.CompareTo(all), -1);
  EXPECT_EQ(one.CompareTo(PackedId(1)), 0);
  EXPECT_TRUE(one < all);
  EXPECT_EQ(all.ToInt64(), -1);
  EXPECT_EQ(PackedId::FromInt64(-1), all);
  EXPECT_EQ(PackedId().ToString(), "0");
}

TEST(PackedId, WireConversions) {
  // A null wire field reads as the zero id instead of being dereferenced.
  EXPECT_EQ(PackedId::FromNetU64<WireU64>(nullptr), PackedId(0));
  // Bits are set in both 32-bit halves, so a conversion that cut the value to 32 bits would fail
  // the round trip.
  PackedId id((uint64_t{10} << 54) | (uint64_t{0x123} << 32) | 0xBEEF0007u);
  WireU64 wire = id.ToNetU64<WireU64>();
  EXPECT_EQ(PackedId::FromNetU64(&wire), id);
}

TEST(PackedId, HashMixesHalves) {
  PackedId a(0x0000000100000002ull);
  PackedId b(0x0000000200000001ull);
  // The halves are combined with xor: 1 ^ 2 and 2 ^ 1 are both 3, so ids with swapped halves
  // collide and an equal hash does not mean an equal id.
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  EXPECT_NE(a, b);
  EXPECT_EQ(a.GetHashCode(), 3);
}

TEST(IdIndexPair, OrderEqualityHashAndText) {
  PackedId low(5), high(~uint64_t{0});
  EXPECT_EQ(IdIndexPair(low, 1).CompareTo(IdIndexPair(low, 2)), -1);
  EXPECT_EQ(IdIndexPair(low, 2).CompareTo(IdIndexPair(low, -7)), 1);
  EXPECT_EQ(IdIndexPair(low, 9).CompareTo(IdIndexPair(high, 0)), -1);  // ids decide first, unsigned
  EXPECT_TRUE(IdIndexPair(low, 3).Is(low, 3));
  EXPECT_FALSE(IdIndexPair(low, 3).Is(low, 0));
  EXPECT_EQ(IdIndexPair(low, 3), IdIndexPair(low, 3));
  EXPECT_NE(IdIndexPair(low, 3), IdIndexPair(low, 4));
  // The id hashes to 1 ^ 2 = 3, then 3 * 397 = 1191, and 1191 ^ 1 = 1190.
  EXPECT_EQ(IdIndexPair(PackedId(0x0000000100000002ull), 1).GetHashCode(), (3 * 397) ^ 1);
  // Both halves of the all-ones id are equal and cancel to 0, which leaves just the index.
  EXPECT_EQ(IdIndexPair(high, -1).GetHashCode(), 0 ^ -1);
  EXPECT_EQ(IdIndexPair(high, 0).ToString(), "(18446744073709551615, 0)");
  // A pair never compares equal to a bare id.
  static_assert(!std::equality_comparable_with<IdIndexPair, PackedId>);
}

}  // namespace
}  // namespace kestrel::ecs
