/*
 * Exercises the C++ wrappers around script functions in three states: with no environment, with
 * functions defined and bound, and with names the scripts never define. The order is start the
 * host, define the functions in Lua, then run LuaCallbacks::Init so that the wrappers pick them
 * up. The Lua side records what it receives in a global table, which the tests read back to check
 * how arguments were packed. Host and wrappers are reached through static access, so the
 * environment is released after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "support/LogCapture.h"

namespace kestrel::script {
namespace {

class CallbacksTest : public ::testing::Test {
 protected:
  // Takes a single step of the host's init sequence, which is enough to run scripts. Tests that
  // define functions afterwards call LuaCallbacks::Init themselves.
  void Start() {
    auto init = LuaHost::GetInstance().Init();
    init->MoveNext();
  }
  void TearDown() override { LuaHost::GetInstance().Release(); }
  LuaArgs Run(const std::string& code) { return LuaHost::GetInstance().DoString(code, "=boot"); }
};

TEST_F(CallbacksTest, BeforeInitNeutralWrappersReturnTheirNeutralValue) {
  // The last argument is the fallback: with nothing bound, the 9 comes straight back.
  EXPECT_EQ(LuaCallbacks::QueryValue<int64_t>("items", 1, "cost", 9), 9);
  LuaCallbacks::NotifyIfPresent(LuaValue(1));
  EXPECT_TRUE(LuaCallbacks::GetResultTable("items").IsNull());
  EXPECT_FALSE(LuaCallbacks::GetStringList().has_value());
  EXPECT_FALSE(LuaCallbacks::GetStringList2().has_value());
  EXPECT_EQ(ScriptEvents::GetFunction("OnLogin"), nullptr);
  EXPECT_EQ(LuaCallbacks::GetCallFunction("OnLogin"), nullptr);
  // These three have no neutral result to offer, so an unbound function is an error instead.
  EXPECT_THROW(LuaCallbacks::PushText(LuaValue("x")), NullReferenceError);
  EXPECT_THROW(LuaCallbacks::QueryState(), NullReferenceError);
  EXPECT_THROW(LuaCallbacks::ItemAction(5), NullReferenceError);
}

TEST_F(CallbacksTest, AListFunctionTheScriptsDoNotDefineGivesNoList) {
  Start();
  // Assigning nil clears the two globals whether or not the environment had defined them.
  Run("GetStringList = nil GetStringList2 = nil");
  EXPECT_FALSE(LuaCallbacks::GetStringList().has_value());
  EXPECT_FALSE(LuaCallbacks::GetStringList2().has_value());
}

TEST_F(CallbacksTest, MakeIdTableWithoutEnvironmentLogsOnce) {
  testing::LogCapture log;
  // Starts as a non-null table so that the null check below proves the failing call resets its
  // output argument.
  auto table = std::make_shared<LuaTableRef>();
  EXPECT_FALSE(LuaCallbacks::MakeIdTable(7, table));
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
}

TEST_F(CallbacksTest, WrappersPackArgumentsAndReadResults) {
  Start();
  // The calls table collects the arguments as the scripts saw them. Several functions return odd
  // results on purpose: QueryState returns nothing, and GetResultTable and GetStringList2 can
  // return a number where a table is wanted.
  Run(R"(
    calls = {}
    function OpenView(key, layer, extra) calls.open = key .. "@" .. layer .. "#" .. #extra return "opened", 2 end
    function QueryFlag(v) return v > 1 end
    function QueryState() end
    function QueryValue(t, row, field)
      if field == "nil" then return nil end
      if field == "none" then return end
      if field == "text" then return "abc" end
      return row * 10
    end
    function GetResultTable(name) if name == "t" then return { 1 } end return 5 end
    function GetStringList() return { "a", "b" } end
    function GetStringList2() return 3 end
    function CallWith2Ints(a, b, done) done(a + b) end
    ItemHooks = { OnItemAction = function(id, what) calls.item = id .. what end,
                  CanUseItem = function(id) return id == "9007199254740993" end }
    LogHooks = { OnLogCount = function(n, extra) calls.log = tostring(n) .. tostring(extra) end }
    ScriptEvents = { OnLogin = function() return "in" end }
  )");
  // Has to follow the script above, since it binds the functions that exist at that moment.
  LuaCallbacks::Init();
  auto r = LuaCallbacks::OpenView(LuaValue("Shop"), 10, {});
  EXPECT_EQ(r[0].AsString(), "opened");
  EXPECT_TRUE(LuaCallbacks::QueryFlag(LuaValue(2)));
  EXPECT_THROW(LuaCallbacks::QueryState(), IndexError) << "no result to read";
  EXPECT_EQ(LuaCallbacks::QueryValue<int64_t>("items", 4, "cost", 0), 40);
  // A returned nil and no return value differ: nil gives nullopt, while an empty result gives the
  // fallback, here 3. A value of the wrong type, such as "abc" for an integer, throws.
  EXPECT_EQ(LuaCallbacks::QueryValue<int64_t>("items", 4, "nil", 0), std::nullopt);
  EXPECT_EQ(LuaCallbacks::QueryValue<int64_t>("items", 4, "none", 3), 3);
  EXPECT_THROW(LuaCallbacks::QueryValue<int64_t>("items", 4, "text", 0), InvalidCastError);
  EXPECT_FALSE(LuaCallbacks::GetResultTable("t").IsNull());
  // For "u" the script returns 5, and a result that is not a table becomes a null reference rather
  // than an error.
  EXPECT_TRUE(LuaCallbacks::GetResultTable("u").IsNull());
  EXPECT_EQ(LuaCallbacks::GetStringList(), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(LuaCallbacks::GetStringList2().has_value());
  int64_t sum = 0;
  // The callback runs before the wrapper returns, so capturing the local by reference works and
  // sum already holds 2 + 3.
  LuaCallbacks::CallWith2IntsAndCallback(2, 3, [&](const LuaArgs& a) { sum = a[0].AsInteger(); });
  EXPECT_EQ(sum, 5);
  LuaCallbacks::ItemAction(42);
  // The id is 2^53 + 1, which a double cannot hold. The script compares it with a string, so the
  // check passes only if the id arrives as text with all its digits.
  EXPECT_TRUE(LuaCallbacks::ItemCheck(9007199254740993));
  LuaCallbacks::ReportLogCount(LuaValue("3"));
  auto calls = Run("return calls.open, calls.item, calls.log");
  // Key "Shop", layer 10 and an empty extra list of length 0 join to this string.
  EXPECT_EQ(calls[0].AsString(), "Shop@10#0");
  EXPECT_EQ(calls[1].AsString(), "42use");
  // The second parameter of OnLogCount is not supplied, so it prints as nil.
  EXPECT_EQ(calls[2].AsString(), "3nil");
  EXPECT_EQ(ScriptEvents::GetFunction("OnLogin")->Call({})[0].AsString(), "in");
  EXPECT_EQ(ScriptEvents::GetFunction(""), nullptr);
}

TEST_F(CallbacksTest, AfterInitUndefinedNamesAreEmptyReferences) {
  Start();
  std::vector<int> order;
  // Hooks run at each Init in the order they were added. The first Init records 1 and 2; with the
  // first hook removed, the next one appends only another 2.
  const int first = LuaCallbacks::AddInitHook([&] { order.push_back(1); });
  const int second = LuaCallbacks::AddInitHook([&] { order.push_back(2); });
  LuaCallbacks::Init();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // The hooks capture this test's locals: they go before it ends.
  EXPECT_TRUE(LuaCallbacks::RemoveInitHook(first));
  LuaCallbacks::Init();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
  EXPECT_TRUE(LuaCallbacks::RemoveInitHook(second));
  // The id is already gone, so a repeated removal reports false.
  EXPECT_FALSE(LuaCallbacks::RemoveInitHook(second));
  EXPECT_THROW(LuaCallbacks::PushText(LuaValue("x")), NullReferenceError);
  EXPECT_THROW(LuaCallbacks::ItemCheck(1), NullReferenceError);
  EXPECT_EQ(LuaCallbacks::GetCallFunction("x"), nullptr) << "no notify table: nothing to call";
  EXPECT_THROW(LuaCallbacks::QueryValue<int64_t>("t", 1, "f", 0), NullReferenceError);
  std::shared_ptr<LuaTableRef> t;
  ASSERT_TRUE(LuaCallbacks::MakeIdTable(77, t));
  Run("function NotifyWithTable(t) seen = t.id end");
  // NotifyWithTable was defined after the earlier Init calls, so another one is needed to bind it.
  LuaCallbacks::Init();
  LuaCallbacks::NotifyWithTable(*t);
  EXPECT_EQ(Run("return seen")[0].AsInteger(), 77);
}

TEST_F(CallbacksTest, CheckStateFollowsTheProviders) {
  EXPECT_TRUE(LuaCallbacks::CheckState());
  // The providers are read on every call, so changing these locals changes the answer: state 5
  // fails, state 1 passes with the flag clear, and setting the flag fails again.
  int state = 5;
  bool flag = false;
  LuaCallbacks::SetStateProviders([&] { return state; }, [&] { return flag; });
  EXPECT_FALSE(LuaCallbacks::CheckState());
  state = 1;
  EXPECT_TRUE(LuaCallbacks::CheckState());
  flag = true;
  EXPECT_FALSE(LuaCallbacks::CheckState());
}

}  // namespace
}  // namespace kestrel::script
