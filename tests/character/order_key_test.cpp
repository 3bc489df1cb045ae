/*
 * Checks how two float measures fold into one integer, and how that integer orders keys of equal
 * priority, including saturation, NaN and negative values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "character/OrderKey.h"

namespace kestrel::character {
namespace {

TEST(WeightedSum, FoldsTwoMeasures) {
  // 0.5 contributes 500000 and 0.25 contributes 25. At the same weights, -0.019 gives -1.9, which
  // is cut to -1.
  EXPECT_EQ(WeightedSum::Compute(0.5f, 0.25f), 500025);
  EXPECT_EQ(WeightedSum::Compute(0.0f, -0.019f), -1) << "truncated toward zero";
  EXPECT_EQ(WeightedSum::Compute(1e9f, 0.0f), INT32_MAX);
  EXPECT_EQ(WeightedSum::Compute(-1e9f, 0.0f), INT32_MIN);
  EXPECT_EQ(WeightedSum::Compute(NAN, 0.0f), 0);
}

TEST(OrderKey, SmallerPriorityWinsAndMeasuresBreakTies) {
  // The folded measures are 100100 for a and 200000 for b, so the larger second measure of a
  // cannot outweigh its smaller first one.
  const OrderKey a{20, WeightedSum::Compute(0.1f, 1.0f)};
  const OrderKey b{20, WeightedSum::Compute(0.2f, 0.0f)};
  const OrderKey c{5, WeightedSum::Compute(100.0f, 100.0f)};
  EXPECT_LT(a, b);
  EXPECT_LT(c, a) << "a smaller priority wins whatever the measures";
  EXPECT_EQ(a.CompareTo(b), -1);
  EXPECT_EQ(b.CompareTo(b), 0);
  EXPECT_LT(OrderKey::MinValue(), OrderKey{});
  EXPECT_EQ((OrderKey{-3, 7}).ToString(), "(-3, 7)");
}

TEST(OrderKey, MajorThenMinorBothSigned) {
  EXPECT_LT((OrderKey{0, 5}), (OrderKey{1, -3}));
  EXPECT_GT((OrderKey{1, 2}), (OrderKey{1, 1}));
  EXPECT_LT((OrderKey{-1, 9}), (OrderKey{0, -9}));
  const OrderKey a{1, 2}, b{1, 2};
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(a > b);
  EXPECT_EQ(a.CompareTo(b), 0);
  EXPECT_EQ((OrderKey{1, 3}).CompareTo(a), 1);
}

}  // namespace
}  // namespace kestrel::character
