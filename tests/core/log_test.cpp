#include "core/Log.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::LogType;
using testing::LogCapture;

class LogTest : public ::testing::Test {
 protected:
  void TearDown() override { Log::SetLevel(4); }
};

TEST_F(LogTest, LevelTable) {
  struct Case {
    int level;
    size_t errors, notices, warnings, infos, ungated;
  };
  const Case cases[] = {
      {4, 1, 1, 1, 1, 2}, {3, 1, 1, 1, 0, 2}, {2, 1, 1, 0, 0, 2}, {1, 1, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 2}, {-1, 0, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    LogCapture cap;
    Log::SetLevel(c.level);
    Log::Error("e");
    Log::Notice("n");
    Log::Warning("w");
    Log::Info("i");
    Log::ErrorConcat("x", "y");
    Log::Exception(std::runtime_error("boom"));
    EXPECT_EQ(cap.Count(LogType::Error, "e"), c.errors) << c.level;
    EXPECT_EQ(cap.Count(LogType::Warning, "n"), c.notices) << c.level;
    EXPECT_EQ(cap.Count(LogType::Warning, "w"), Log::kVerbose ? c.warnings : 0) << c.level;
    EXPECT_EQ(cap.Count(LogType::Log, "i"), Log::kVerbose ? c.infos : 0) << c.level;
    EXPECT_EQ(cap.Count(LogType::Error, "y") + cap.Count(LogType::Exception, "boom"), c.ungated) << c.level;
  }
}

TEST_F(LogTest, FormatBelowLevelBuildsNothing) {
  LogCapture cap;
  Log::SetLevel(0);
  // A bad format would raise if it were built.
  EXPECT_NO_THROW(Log::ErrorFormat("{5}", 1));
  Log::SetLevel(1);
  EXPECT_THROW(Log::ErrorFormat("{5}", 1), engine::FormatError);
  Log::ErrorFormat("{0}-{1}", "a", 3);
  EXPECT_EQ(cap.Count(LogType::Error, "a-3"), 1u);
}

TEST_F(LogTest, TaggedErrors) {
  LogCapture cap;
  Log::ErrorTagged(3, "plain");
  EXPECT_EQ(cap.entries().back().condition, "plain");
  Log::ErrorTagged(2, "m");
  EXPECT_NE(cap.entries().back().condition, "m");
  EXPECT_NE(cap.entries().back().condition.find("m"), std::string::npos);
  EXPECT_THROW(Log::ErrorTagged(-1, "m"), std::out_of_range);
  Log::SetLevel(0);
  size_t before = cap.Count();
  Log::ErrorTagged(2, "m");
  Log::ErrorTagged(3, "m");
  EXPECT_EQ(cap.Count(), before);
}

}  // namespace
}  // namespace kestrel
