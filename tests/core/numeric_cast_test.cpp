// Floating-point values from outside into integers: never undefined, whatever the value.
#include "core/NumericCast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kestrel {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(NumericCast, Int32FromFloat) {
  struct Case {
    float value;
    std::optional<int32_t> inRange;
    int32_t saturated;
  };
  const Case cases[] = {
      {0.0f, 0, 0},
      {-0.0f, 0, 0},
      {2.9f, 2, 2},
      {-2.9f, -2, -2},
      {2147483520.0f, 2147483520, 2147483520},  // the largest float below 2^31
      {2147483648.0f, std::nullopt, kMax},      // 2^31: one past the top
      {-2147483648.0f, kMin, kMin},             // -2^31 fits exactly
      {-2147483904.0f, std::nullopt, kMin},     // the next float below
      {3e9f, std::nullopt, kMax},
      {-3e9f, std::nullopt, kMin},
      {std::numeric_limits<float>::max(), std::nullopt, kMax},
      {kInf, std::nullopt, kMax},
      {-kInf, std::nullopt, kMin},
      {kNaN, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntInRange<int32_t>(c.value), c.inRange) << c.value;
    EXPECT_EQ(SaturatingInt<int32_t>(c.value), c.saturated) << c.value;
  }
  EXPECT_EQ(SaturatingInt<int32_t>(kNaN, -1), -1) << "NaN's value is the caller's";
}

TEST(NumericCast, OtherWidthsAndDoubles) {
  EXPECT_EQ(SaturatingInt<int>(3.0e13), kMax) << "a long wait in milliseconds";
  EXPECT_EQ(SaturatingInt<int>(-0.5), 0);
  EXPECT_EQ(IntInRange<int>(2147483647.9), kMax) << "a double keeps the whole part";
  EXPECT_EQ(IntInRange<int>(2147483648.0), std::nullopt);
  EXPECT_EQ(SaturatingInt<uint8_t>(255.9f), 255);
  EXPECT_EQ(SaturatingInt<uint8_t>(256.0f), 255);
  EXPECT_EQ(SaturatingInt<uint8_t>(-1.0f), 0);
  EXPECT_EQ(IntInRange<uint8_t>(-0.5f), uint8_t{0}) << "truncates to 0, which fits";
  EXPECT_EQ(IntInRange<uint8_t>(-1.0f), std::nullopt);
  EXPECT_EQ(IntInRange<uint32_t>(4294967040.0f), 4294967040u);
  EXPECT_EQ(SaturatingInt<int64_t>(9.3e18), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(SaturatingInt<int64_t>(-9.3e18f), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(IntInRange<int64_t>(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
}

}  // namespace
}  // namespace kestrel
