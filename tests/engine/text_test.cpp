#include "engine/Text.h"

#include <gtest/gtest.h>

namespace kestrel::engine {
namespace {

TEST(FormatTest, CompositeItems) {
  struct Case {
    const char* format;
    std::string expected;
  };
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
  for (const char* f : {"{", "}", "{x}", "{0", "{1}", "{0,}", "{0;x}"}) {
    EXPECT_THROW(Format(f, {"only"}), FormatError) << f;
  }
}

}  // namespace
}  // namespace kestrel::engine
