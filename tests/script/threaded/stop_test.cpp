// A stop request ends a script that never returns: from another thread while
// the call runs, in coroutines and through pcall, and later calls run again
// once the request is cleared.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../ScriptTestSupport.h"
#include "script/LuaEnv.h"
#include "script/ScriptStop.h"

namespace kestrel::script {
namespace {

using Clock = std::chrono::steady_clock;

class StopTest : public ::testing::Test {
 protected:
  void TearDown() override { ScriptStop::Clear(); }

  /// Runs `code`, asking for a stop from another thread after 50 ms; the
  /// error text, and how long the call ran on after the request.
  std::string RunAndStop(const std::string& code, const std::string& chunkName, double& lateSeconds) {
    Clock::time_point requested;
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      requested = Clock::now();
      ScriptStop::Request("stop requested");
    });
    std::string error = testing::LuaErrorOf([&] { env.DoString(code, chunkName); });
    Clock::time_point ended = Clock::now();
    stopper.join();
    lateSeconds = std::chrono::duration<double>(ended - requested).count();
    return error;
  }

  LuaEnv env;
};

TEST_F(StopTest, ARunawayLoopEndsSoonAfterTheRequestNamingTheScript) {
  const struct {
    const char* name;
    const char* code;
  } cases[] = {
      {"plain loop", "while true do end"},
      {"loop in a called function", "local function spin() local n = 0 while true do n = n + 1 end end spin()"},
      {"pcall cannot keep it going", "while true do pcall(function() while true do end end) end"},
      {"inside a coroutine", "local co = coroutine.wrap(function() while true do end end) co()"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double late = 0;
    std::string error = RunAndStop(c.code, "@lua/Boot", late);
    EXPECT_NE(error.find("lua/Boot:1: script stopped: stop requested"), std::string::npos) << error;
    EXPECT_LT(late, 1.0);
    ScriptStop::Clear();
  }
  // Cleared, the same environment runs scripts again.
  EXPECT_EQ(env.DoString("local n = 0 for i = 1, 100000 do n = n + i end return n", "=after")[0].AsInteger(),
            5000050000);
}

TEST_F(StopTest, WhileRequestedEveryCallEndsAtOnce) {
  ScriptStop::Request("the --seconds bound was reached");
  std::string error = testing::LuaErrorOf([&] { env.DoString("for i = 1, 1e9 do end", "=late"); });
  EXPECT_NE(error.find("script stopped: the --seconds bound was reached"), std::string::npos) << error;
  EXPECT_STREQ(ScriptStop::Reason(), "the --seconds bound was reached");
  ScriptStop::Clear();
  EXPECT_FALSE(ScriptStop::Requested());
  EXPECT_STREQ(ScriptStop::Reason(), "");
}

}  // namespace
}  // namespace kestrel::script
