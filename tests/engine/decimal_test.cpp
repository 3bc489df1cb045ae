/*
 * Checks a decimal number that keeps its scale, the count of fraction digits, through parsing,
 * arithmetic and printing. Results are mostly compared as text, because equality ignores the scale
 * and would not notice a lost trailing zero. Malformed text and values too large for the
 * coefficient raise different errors.
 */
#include <gtest/gtest.h>

#include "engine/Decimal.h"
#include "engine/Text.h"

namespace kestrel::engine {
namespace {

TEST(Decimal, ParseAndTextKeepTheScale) {
  struct Case {
    const char* in;
    // Trailing zeros of the fraction survive, leading zeros do not, and zero loses its sign. The
    // two 29-digit inputs are ties: 1.5 and 2.5 units of the last place both round to the even 2.
    const char* out;
  } cases[] = {
      {"0", "0"},         {"-0", "0"},         {"12.50", "12.50"},     {" +7 ", "7"},
      {"-0.001", "-0.001"}, {"0.", "0"},        {".5", "0.5"},          {"007.10", "7.10"},
      {"79228162514264337593543950335", "79228162514264337593543950335"},  // the largest coefficient
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
      // Past 28 fraction digits the value is rounded half to even.
      {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
      {"0.00000000000000000000000000025", "0.0000000000000000000000000002"},
      {"1.0000000000000000000000000000000000000000000000000000001", "1.0000000000000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decimal::Parse(c.in).ToString(), c.out) << c.in;
}

TEST(Decimal, BadTextsAndOverflow) {
  for (const char* bad : {"", " ", "-", "1.2.3", "1e5", "abc", "--1", "1 2"}) {
    Decimal d;
    EXPECT_FALSE(Decimal::TryParse(bad, d)) << bad;
    EXPECT_THROW(Decimal::Parse(bad), FormatError) << bad;
  }
  // One more than the largest coefficient, 2^96 - 1. The text is well formed, so the error is an
  // overflow and not a FormatError.
  EXPECT_THROW(Decimal::Parse("79228162514264337593543950336"), DecimalOverflowError);
  EXPECT_THROW(Decimal::Parse(std::string(80, '9')), DecimalOverflowError);
  Decimal big = Decimal::Parse("79228162514264337593543950335");
  EXPECT_THROW(big + Decimal(1), DecimalOverflowError);
  EXPECT_THROW(big * Decimal(2), DecimalOverflowError);
}

TEST(Decimal, Arithmetic) {
  // The operands have different scales, so 1.5 counts as 1.50 before 2.25 is added.
  EXPECT_EQ((Decimal::Parse("1.5") + Decimal::Parse("2.25")).ToString(), "3.75");
  EXPECT_EQ((Decimal::Parse("1.5") - Decimal::Parse("2.25")).ToString(), "-0.75");
  EXPECT_EQ((Decimal(-3) * Decimal::Parse("0.5")).ToString(), "-1.5");
  EXPECT_EQ((Decimal(100000000) * Decimal(100000000)).ToString(), "10000000000000000");
  EXPECT_EQ((-Decimal::Parse("2.0")).ToString(), "-2.0");
  // A product that needs more than 28 fraction digits is rounded.
  Decimal third = Decimal::Parse("0.3333333333333333333333333333");
  // The exact product has 56 fraction digits and is cut back to 28 by rounding.
  EXPECT_EQ((third * third).ToString(), "0.1111111111111111111111111111");
  EXPECT_EQ(Decimal::Parse("1.50"), Decimal::Parse("1.5"));
  EXPECT_LT(Decimal::Parse("-2"), Decimal::Parse("1.5"));
  EXPECT_GT(Decimal::Parse("0.01"), Decimal(0));
  // The magnitude, 2^63, does not fit a signed 64-bit integer, so simply negating the argument
  // would overflow.
  EXPECT_EQ(Decimal(INT64_MIN).ToString(), "-9223372036854775808");
}

}  // namespace
}  // namespace kestrel::engine
