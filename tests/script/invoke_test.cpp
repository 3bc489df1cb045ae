/*
 * Checks how LuaCallbacks::Invoke calls the script's global InvokeQuery and converts the result to
 * the C++ type asked for. The last argument is the fallback, used when the call can't be made or
 * returns nothing. A nil result depends on the type: numbers take the fallback, while strings and
 * references become empty. A result of the wrong kind throws and never turns into the fallback.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "ScriptTestSupport.h"

namespace kestrel::script {
namespace {

class InvokeTest : public testing::HostCallbacksTest {};

TEST_F(InvokeTest, MissingQueryFunctionGivesTheFallbackWithoutACall) {
  EXPECT_EQ(LuaCallbacks::Invoke<int64_t>("panel", 5, LuaValue(), 77), 77);  // before Init
  // The script defines no InvokeQuery, so the environment exists but there is still nothing to
  // call.
  Start("calls = 0");
  EXPECT_EQ(LuaCallbacks::Invoke<int64_t>("panel", 5, LuaValue(), 77), 77);
  EXPECT_EQ(LuaCallbacks::Invoke<std::optional<std::string>>("p", 1, LuaValue(), "fb"), "fb");
}

TEST_F(InvokeTest, ArgumentsAndTypedResults) {
  Start(R"(
    function InvokeQuery(target, value, extra)
      last = tostring(target) .. "|" .. math.type(value) .. ":" .. value .. "|" .. tostring(extra)
      if target == "int" then return value * 2 end
      if target == "text" then return "t" .. value end
      if target == "table" then return {value} end
      if target == "nil" then return nil end
      if target == "none" then return end
      if target == "float" then return 1.5 end
    end
  )");
  // Doubling 2^40 gives 2^41, which needs more than 32 bits both as argument and as result. The
  // fallback of -1 would show up if the call were skipped.
  EXPECT_EQ(LuaCallbacks::Invoke<int64_t>("int", int64_t{1} << 40, true, -1), int64_t{1} << 41);
  // math.type reports an integer, so the value didn't pass through a floating-point number on its
  // way into Lua.
  EXPECT_EQ(Run("return last")[0].AsString(), "int|integer:1099511627776|true");
  EXPECT_EQ(LuaCallbacks::Invoke<std::optional<std::string>>("text", 4, LuaValue(), std::nullopt), "t4");
  // The fallback is an empty reference, so a filled one can only have come from the script.
  EXPECT_TRUE(LuaCallbacks::Invoke<LuaRef>("table", 4, LuaValue(), LuaRef()));
  EXPECT_DOUBLE_EQ(LuaCallbacks::Invoke<double>("float", 0, LuaValue(), 0.0), 1.5);

  // Nil: the fallback for a value type, null for a reference type; no results: the fallback.
  EXPECT_EQ(LuaCallbacks::Invoke<int64_t>("nil", 0, LuaValue(), 9), 9);
  EXPECT_EQ(LuaCallbacks::Invoke<std::optional<std::string>>("nil", 0, LuaValue(), "fb"), std::nullopt);
  EXPECT_FALSE(LuaCallbacks::Invoke<LuaRef>("nil", 0, LuaValue(), LuaRef()));
  EXPECT_EQ(LuaCallbacks::Invoke<int64_t>("none", 0, LuaValue(), 9), 9);
  EXPECT_EQ(LuaCallbacks::Invoke<std::optional<std::string>>("none", 0, LuaValue(), "fb"), "fb");
}

TEST_F(InvokeTest, ResultOfAnotherKindRaisesACastError) {
  Start(R"(
    function InvokeQuery(target) if target == "text" then return "x" end return 1.5 end
  )");
  EXPECT_THROW(LuaCallbacks::Invoke<int64_t>("text", 0, LuaValue(), 0), InvalidCastError);
  // 1.5 isn't cut down to 1: a number with a fraction is refused for an integer type.
  EXPECT_THROW(LuaCallbacks::Invoke<int64_t>("float", 0, LuaValue(), 0), InvalidCastError);
  EXPECT_THROW(LuaCallbacks::Invoke<LuaRef>("text", 0, LuaValue(), LuaRef()), InvalidCastError);
  // Numbers aren't turned into text either, although Lua's own string functions would accept one.
  EXPECT_THROW(LuaCallbacks::Invoke<std::optional<std::string>>("float", 0, LuaValue(), std::nullopt),
               InvalidCastError);
}

}  // namespace
}  // namespace kestrel::script
