// Masks of small int values.

#include "core/IntMask.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(IntMaskTest, ValuesWrapAtThirtyTwo) {
  // 33 & 31 is 1, so 33 falls on the same bit as 1 and the result has bits 1 and 3.
  EXPECT_EQ(IntMask::FromValues({1, 3, 33}), 0b1010);
  EXPECT_EQ(IntMask::FromValues({}), 0);
  EXPECT_TRUE(IntMask::Contains(0b1010, 33));
  EXPECT_FALSE(IntMask::Contains(0b1010, 2));
  EXPECT_TRUE(IntMask::Contains(IntMask::FromValues({31}), -1)) << "-1 & 31 is 31";
}

}  // namespace
}  // namespace kestrel
