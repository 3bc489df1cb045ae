/*
 * Compares formatted text with exact expected strings for argument items, numbers, dates and time
 * spans, and expects FormatError for formats that cannot be used. Format takes its arguments as a
 * braced list, FormatText takes them directly. Both follow the item form {index,width:format},
 * where the width and the format may be left out.
 */
#include "engine/Text.h"

#include "engine/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace kestrel::engine {
namespace {

TEST(FormatTest, CompositeItems) {
  struct Case {
    const char* format;
    std::string expected;
  };
  // Indexes refer to the list in the loop below, from 0 to 5. A positive width pads on the left
  // and a negative one on the right; doubled braces give a single brace, so {{{0}}} is a brace,
  // the item and a brace.
  const Case cases[] = {
      {"{0} and {1}", "a and 2"},
      {"{1}{0}{1}", "2a2"},
      {"[{0,4}]", "[   a]"},
      {"[{0,-4}]", "[a   ]"},
      {"{{{0}}}", "{a}"},
      {"{2:F2}", "1.50"},
      {"{1:D4}", "0002"},
      {"{3:X}", "FF"},
      {"{4}", "True"},
      {"{5}", "-0.25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.format, {"a", 2, 1.5, 255u, true, -0.25}), c.expected) << c.format;
  }
}

TEST(FormatTest, MalformedFormatsRaise) {
  // "{1}" is well formed but fails because the single argument has index 0.
  for (const char* f : {"{", "}", "{x}", "{0", "{1}", "{0,}", "{0;x}"}) {
    EXPECT_THROW(Format(f, {"only"}), FormatError) << f;
  }
}


TEST(FormatTest, NumberFormats) {
  struct Case {
    // Holds the finished text, so every format runs while the table is built; one that throws ends
    // the test before any comparison.
    std::string actual;
    const char* expected;
  };
  // Halves round away from zero: 2.5 gives 3 and -0.25 gives -0.3. Rounding works on the exact
  // binary value, so 9.995, stored slightly below that, gives 9.99, while 99.75 is exact and gives
  // 99.8. A result that rounds to zero loses its minus sign. Floats print the shortest digits that
  // read back as the same float, so 0.1f is 0.1.
  const Case cases[] = {
      {FormatText("{0:N2}", 1234567.891), "1,234,567.89"},
      {FormatText("{0:N0}", 1234), "1,234"},
      {FormatText("{0:N1}", -1234.56), "-1,234.6"},
      {FormatText("{0:P1}", 0.256), "25.6 %"},
      {FormatText("{0:E2}", 12345.0), "1.23E+004"},
      {FormatText("{0:e}", 0.5), "5.000000e-001"},
      {FormatText("{0:0.00}", 3.14159), "3.14"},
      {FormatText("{0:#,##0}", 1234567), "1,234,567"},
      {FormatText("{0:00}", 7), "07"},
      {FormatText("{0:0.#}", 2.0), "2"},
      {FormatText("{0:0.#}", 2.25), "2.3"},
      {FormatText("{0:0%}", 0.5), "50%"},
      {FormatText("{0:#.00}", 0.5), ".50"},
      {FormatText("{0:0.0 'pts'}", 12.34), "12.3 pts"},
      {FormatText("{0:F1}", -0.04), "0.0"},
      {FormatText("{0:F0}", 2.5), "3"},
      {FormatText("{0:F1}", -0.25), "-0.3"},
      {FormatText("{0:F2}", 9.995), "9.99"},
      {FormatText("{0:F1}", 9.95), "9.9"},
      {FormatText("{0:F1}", 99.75), "99.8"},
      {FormatText("{0:F0}", 999.5), "1000"},
      {FormatText("{0:G3}", 3.14159), "3.14"},
      {FormatText("{0}", 0.1f), "0.1"},
      {FormatText("{0}", 1.0f / 3.0f), "0.33333334"},
      {FormatText("{0}", 1e20), "1E+20"},
      {FormatText("{0}", 1e-5), "1E-05"},
      {FormatText("{0,6:F1}|{1,-4}|", 2.5f, 7), "   2.5|7   |"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
  // The longest precision keeps its exponent and reads back as the same number.
  for (double v : {-3.33e-301, 1e300, -1.0 / 3.0, 5e-324}) {
    // 17 significant digits are enough to bring back any double, so with 99 allowed the comparison
    // can be exact, even for 5e-324, the smallest positive one.
    std::string s = FormatText("{0:G99}", v);
    EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
    // Leaves out -1/3, which needs no exponent.
    if (std::fabs(v) < 1e-300 || std::fabs(v) > 1e200) {
      EXPECT_NE(s.find("E"), std::string::npos) << s;
    }
  }
  // Twenty significant digits show the stored value, which is not exactly 1e300.
  EXPECT_EQ(FormatText("{0:G20}", 1e300), "1.0000000000000000525E+300");
  // D takes whole numbers only, and Q is no known format.
  EXPECT_THROW(FormatText("{0:D2}", 1.5), FormatError);
  EXPECT_THROW(FormatText("{0:Q}", 1.5), FormatError);
}

TEST(FormatTest, DatesAndSpansAsArguments) {
  const DateTime d(2024, 3, 9, 14, 5, 7);
  EXPECT_EQ(FormatText("{0:yyyy/MM/dd HH:mm}", d), "2024/03/09 14:05");
  // The short date has ten characters, so a width of 12 puts two spaces in front.
  EXPECT_EQ(FormatText("[{0,12:d}]", d), "[  03/09/2024]");
  EXPECT_EQ(FormatText("{0}", d), "03/09/2024 14:05:07");
  // The format itself receives \: and prints a plain colon.
  EXPECT_EQ(FormatText("{0} / {0:hh\\:mm}", TimeSpan(1, 2, 3)), "01:02:03 / 01:02");
  EXPECT_THROW(FormatText("{0:x}", d), FormatError);
}

}  // namespace
}  // namespace kestrel::engine
