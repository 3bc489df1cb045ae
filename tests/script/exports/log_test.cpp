// The log from the scripts: overload groups, the level gate and the two fields.

#include <gtest/gtest.h>

#include "core/Log.h"
#include "script/LuaEnv.h"
#include "script/LuaError.h"
#include "script/exports/Exports.h"
#include "support/LogCapture.h"
#include "../ScriptTestSupport.h"

namespace kestrel::script::exports {
namespace {

using engine::LogType;

// The level and the tag prefixes belong to Log and not to the Lua state, so a new env doesn't
// reset them. SetUp saves the prefixes and TearDown puts both back, since the tests below
// overwrite them.
class ScriptExportsLog : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenLogExports(env.State());
    prefixes = Log::TagPrefixes();
  }
  void TearDown() override {
    Log::SetLevel(4);
    Log::SetTagPrefixes(prefixes);
  }
  void Run(const std::string& code) { env.DoString(code, "=test"); }
  std::string ErrorOf(const std::string& code) {
    return testing::LuaErrorOf([&] { Run(code); });
  }
  LuaEnv env;
  testing::LogCapture log;
  std::vector<std::string> prefixes;
};

TEST_F(ScriptExportsLog, OverloadsChosenByArgumentCountAndType) {
  struct Case {
    const char* call;
    LogType type;
    std::string text;
  };
  // A single argument is taken as plain text, so its {0} stays. With more arguments the text is a
  // format: {0,3} pads 7 to "  7" and F2 turns 0.5 into "0.50". A leading nil is taken as a
  // context and skipped.
  const Case cases[] = {
      {"Log.Error('plain {0}')", LogType::Error, "plain {0}"},
      {"Log.Error('n={0,3} f={1:F2}', 7, 0.5)", LogType::Error, "n=  7 f=0.50"},
      {"Log.Error(nil, 'ctx {0}', true)", LogType::Error, "ctx True"},
      {"Log.ErrorFormat('{0}', 'x')", LogType::Error, "x"},
      {"Log.ErrorConcat(nil, 'm')", LogType::Error, Log::Concat("", "m")},
      {"Log.ErrorConcat(2, 'm')", LogType::Error, Log::Concat(Log::TagPrefixes()[2], "m")},
      {"Log.ErrorConcat(3, 'm')", LogType::Error, "m"},
      {"Log.Notice('n')", LogType::Warning, "n"},
      {"Log.Exception('boom')", LogType::Exception, "boom"},
  };
  for (const Case& c : cases) {
    log.Clear();
    Run(c.call);
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u) << c.call << "\n" << log.Dump();
    EXPECT_EQ(entries[0].type, c.type) << c.call;
    EXPECT_NE(entries[0].condition.find(c.text), std::string::npos) << c.call << ": " << entries[0].condition;
  }
  log.Clear();
  Run("Log.Info('i {0}', 1) Log.Warning({}) Log.InfoTagged(1, 'x') Log.WarningConcat(0, 'y')");
  EXPECT_EQ(log.Count(LogType::Log, "i 1"), Log::kVerbose ? 1u : 0u) << log.Dump();
  // The empty table is logged through its Lua text form, which begins with "table:".
  EXPECT_EQ(log.Count(LogType::Warning, "table:"), Log::kVerbose ? 1u : 0u) << log.Dump();
  // Four calls give at most two entries: InfoTagged and WarningConcat add none here, even when
  // kVerbose is set.
  EXPECT_EQ(log.entries().size(), Log::kVerbose ? 2u : 0u);

  // A tag must be an integer or a string, so 1.5 fits no overload and isn't rounded.
  EXPECT_NE(ErrorOf("Log.ErrorConcat(1.5, 'm')").find("no overload of 'Log.ErrorConcat'"), std::string::npos);
  // The format asks for a second argument that wasn't given, and that failure reaches the script
  // as an error.
  EXPECT_NE(ErrorOf("Log.Error('{1}', 0)"), "(no error)");
}

TEST_F(ScriptExportsLog, LevelIsReadAndAssignedFromScripts) {
  Run("assert(Log.level == 4) Log.level = 0");
  EXPECT_EQ(Log::Level(), 0);
  log.Clear();
  Run("Log.Error('e') Log.Notice('n') Log.ErrorConcat(0, 't') Log.ErrorConcat('a', 'b') Log.Exception('x')");
  // Of the five calls at level 0 only two are logged, and one of them is the exception.
  EXPECT_EQ(log.entries().size(), 2u) << log.Dump();
  EXPECT_EQ(log.Count(LogType::Exception, "x"), 1u);

  EXPECT_NE(ErrorOf("Log.level = 'high'").find("Log.level"), std::string::npos);
  EXPECT_NE(ErrorOf("Log.level = 1.5").find("Log.level"), std::string::npos);
  // Both refused assignments leave the level as it was.
  EXPECT_EQ(Log::Level(), 0);
}

TEST_F(ScriptExportsLog, TagPrefixesReplacedAsAWholeList) {
  LuaArgs read = env.DoString("local p = Log.tagPrefixes; return #p, p[3]", "=test");
  EXPECT_EQ(read[0].AsInteger(), 3);
  // Index 3 in Lua is index 2 in the C++ vector.
  EXPECT_EQ(read[1].AsString(), prefixes[2]);
  Run("Log.tagPrefixes = {'only'}");
  ASSERT_EQ(Log::TagPrefixes(), std::vector<std::string>{"only"});
  log.Clear();
  // With one prefix left, tag 1 raises an error and logs nothing, while tag 5 further down still
  // logs its text. A tag beyond the list is therefore not an error in itself.
  EXPECT_NE(ErrorOf("Log.ErrorConcat(1, 'm')"), "(no error)");
  EXPECT_EQ(log.entries().size(), 0u);
  Run("Log.ErrorConcat(5, 'alone')");
  EXPECT_EQ(log.Count(LogType::Error, "alone"), 1u);
  EXPECT_NE(ErrorOf("Log.tagPrefixes = {'a', 2}").find("tagPrefixes[2]"), std::string::npos);
  EXPECT_NE(ErrorOf("Log.tagPrefixes = nil"), "(no error)");
  // The list is checked in full before it replaces the old one, so the valid 'a' ahead of the bad
  // element isn't kept.
  EXPECT_EQ(Log::TagPrefixes(), std::vector<std::string>{"only"});
}

}  // namespace
}  // namespace kestrel::script::exports
