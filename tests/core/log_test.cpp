/*
 * Checks Log's level gate, message building, tag prefixes and use from several threads. Each test
 * makes calls on Log and then reads what reached the engine's debug output through a LogCapture.
 * Level and prefixes are shared static settings, so the fixture puts them back after each test.
 */
#include "core/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Debug.h"

#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::LogType;
using testing::LogCapture;

// Prefixes are restored from the copy taken in SetUp, while the level goes back to a fixed 4. A
// level of 0 left behind would silence the gated calls of later tests.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { defaultPrefixes = Log::TagPrefixes(); }
  void TearDown() override {
    Log::SetLevel(4);
    Log::SetTagPrefixes(defaultPrefixes);
  }
  std::vector<std::string> defaultPrefixes;
};

TEST_F(LogTest, LevelTable) {
  // Each row holds a level and the expected message counts. Errors need level 1, notices 2,
  // warnings 3 and infos 4, so level 2 gives one error, one notice and nothing from the other two.
  // The ungated pair, ErrorConcat and Exception, gets through even at -1.
  struct Case {
    int level;
    size_t errors, notices, warnings, infos, ungated;
  };
  const Case cases[] = {
      {4, 1, 1, 1, 1, 2}, {3, 1, 1, 1, 0, 2}, {2, 1, 1, 0, 0, 2}, {1, 1, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 2}, {-1, 0, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    // A new capture for each row, so the counts start from zero.
    LogCapture cap;
    Log::SetLevel(c.level);
    Log::Error("e");
    Log::Notice("n");
    Log::Warning("w");
    Log::Info("i");
    Log::ErrorConcat("x", "y");
    Log::Exception(std::runtime_error("boom"));
    EXPECT_EQ(cap.Count(LogType::Error, "e"), c.errors) << c.level;
    // A notice reaches the engine as a warning, so its text is what tells it from Warning's
    // message.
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
  // The same call throws once errors are enabled, which shows that the level check comes before
  // the formatting.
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
  // Tags 0 to 2 pick a prefix and higher ones log the plain message, but a negative tag throws.
  EXPECT_THROW(Log::ErrorTagged(-1, "m"), std::out_of_range);
  // Unlike ErrorConcat, tagged errors obey the level, with or without a prefix.
  Log::SetLevel(0);
  size_t before = cap.Count();
  Log::ErrorTagged(2, "m");
  Log::ErrorTagged(3, "m");
  EXPECT_EQ(cap.Count(), before);
}

TEST_F(LogTest, TaggedErrorsFollowReplacedPrefixes) {
  LogCapture cap;
  ASSERT_EQ(Log::TagPrefixes().size(), 3u);
  Log::ErrorTagged(2, "m");
  EXPECT_EQ(cap.entries().back().condition, Log::Concat(defaultPrefixes[2], "m"));

  Log::SetTagPrefixes({"<only>"});
  Log::ErrorTagged(0, "m");
  EXPECT_EQ(cap.entries().back().condition, Log::Concat("<only>", "m"));
  size_t before = cap.Count();
  // Tag 1 still counts as prefixed, but the list now has one entry, so the lookup throws before
  // anything is logged.
  EXPECT_THROW(Log::ErrorTagged(1, "m"), std::out_of_range);
  EXPECT_EQ(cap.Count(), before);
  // The bound for plain messages stays at 2, whatever the list's length.
  Log::ErrorTagged(5, "five");
  EXPECT_EQ(cap.entries().back().condition, "five");
}

TEST_F(LogTest, ConcatIsPlainTextAndEmptyPartsCountAsEmpty) {
  LogCapture cap;
  Log::ErrorConcat("", "m");
  EXPECT_EQ(cap.entries().back().condition, Log::Concat("", "m"));
  EXPECT_NE(cap.entries().back().condition.find("m"), std::string::npos);
  // Braces in the parts are ordinary text here; a formatting call would try to replace them.
  Log::ErrorConcat("{0}", "{1}");
  EXPECT_NE(cap.entries().back().condition.find("{0}"), std::string::npos);
  EXPECT_EQ(cap.entries().back().type, LogType::Error);
}

TEST_F(LogTest, ContextFormsAndVerboseOnlyFamilies) {
  LogCapture cap;
  Log::ErrorFormatWithContext(nullptr, "e{0}", 1);
  Log::WarningFormatWithContext(nullptr, "w{0}", 2);
  Log::InfoWithContext(nullptr, "i3");
  Log::WarningConcat("a", "w4");
  Log::InfoConcat("b", "i5");
  Log::ExceptionWithContext(nullptr, std::logic_error("x6"));
  // These two write nothing, whatever the value of kVerbose.
  Log::WarningTagged(0, "never");
  Log::InfoTagged(0, "never");
  EXPECT_EQ(cap.Count(LogType::Error, "e1"), 1u);
  EXPECT_EQ(cap.Count(LogType::Exception, "x6"), 1u);
  const size_t verbose = Log::kVerbose ? 1 : 0;
  EXPECT_EQ(cap.Count(LogType::Warning, "w2"), verbose);
  EXPECT_EQ(cap.Count(LogType::Log, "i3"), verbose);
  EXPECT_EQ(cap.Count(LogType::Warning, "w4"), verbose);
  EXPECT_EQ(cap.Count(LogType::Log, "i5"), verbose);
  EXPECT_EQ(cap.Count("never"), 0u);
}

TEST_F(LogTest, EngineSwitchSilencesEverything) {
  LogCapture cap;
  engine::Debug::SetLogEnabled(false);
  Log::Error("hidden");
  Log::ErrorConcat("a", "hidden");
  // Switched back on before the check, since the setting outlives this test.
  engine::Debug::SetLogEnabled(true);
  EXPECT_EQ(cap.Count("hidden"), 0u);
}

TEST_F(LogTest, CallableFromManyThreadsWhileSettingsChange) {
  LogCapture cap;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        // Tags run from 0 to 3, and the lists set below have three prefixes, so no lookup goes out
        // of range. An exception leaving a thread would end the process.
        Log::ErrorTagged(i % 4, "tagged");
        Log::ErrorFormat("thread {0} line {1}", t, i);
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    Log::SetTagPrefixes({"a", "b", "c"});
    // Levels 1 and 4 both let errors through, so the totals are exact: 4 threads times 200 rounds
    // gives 800 of each message.
    Log::SetLevel(i % 2 ? 4 : 1);
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(cap.Count(LogType::Error, "tagged"), 800u);
  EXPECT_EQ(cap.Count(LogType::Error, "thread"), 800u);
}

}  // namespace
}  // namespace kestrel
