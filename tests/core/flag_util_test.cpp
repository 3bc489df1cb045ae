/*
 * Pins the edge cases of FlagUtil on 32-bit values: bit numbers above 31, the sign bit, masks of
 * zero and masks that match in part.
 */
#include "core/FlagUtil.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrel {
namespace {

TEST(FlagUtilTest, BitNumbersWrapAtThirtyTwo) {
  EXPECT_EQ(FlagUtil::Bit(31), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(FlagUtil::Bit(32), 1);
  // 33 wraps to 33 - 32 = 1, which is set in 0b10 and clear in 0b01.
  EXPECT_TRUE(FlagUtil::HasBit(0b10, 33));
  EXPECT_FALSE(FlagUtil::HasBit(0b01, 33));
  EXPECT_TRUE(FlagUtil::HasBit(std::numeric_limits<int32_t>::min(), 31));
}

TEST(FlagUtilTest, MasksOfZeroAndMixedMasks) {
  EXPECT_FALSE(FlagUtil::HasAny(-1, 0));
  EXPECT_TRUE(FlagUtil::HasAll(0, 0));
  EXPECT_TRUE(FlagUtil::HasNone(-1, 0));
  EXPECT_TRUE(FlagUtil::HasAny(0b0110, 0b0011));
  EXPECT_FALSE(FlagUtil::HasAll(0b0110, 0b0011));
  EXPECT_FALSE(FlagUtil::HasNone(0b0110, 0b0011));
  EXPECT_TRUE(FlagUtil::HasAll(0b0111, 0b0011));
}

}  // namespace
}  // namespace kestrel
