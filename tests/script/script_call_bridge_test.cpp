// The bridge's calls into the notify table, through the real VM.

#include "script/ScriptCallBridge.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "support/LogCapture.h"

namespace kestrel::script {
namespace {

// Each test gets a freshly started host, and teardown closes it again, because the host and the
// bound callbacks are shared by the whole process.
class ScriptCallBridgeTest : public ::testing::Test {
 protected:
  // A single step of the routine Init returns is enough to make scripts runnable.
  void SetUp() override { LuaHost::GetInstance().Init()->MoveNext(); }
  void TearDown() override {
    // The host has to close first: Init then finds no environment and so lets go of the functions
    // it had bound.
    LuaHost::GetInstance().Release();
    LuaCallbacks::Init();  // drops the references into the closed environment
  }
  LuaArgs Run(const std::string& code) { return LuaHost::GetInstance().DoString(code, "=bridge"); }
};

TEST_F(ScriptCallBridgeTest, EventsReachTheScriptAsText) {
  Run(R"(
    seen = {}
    ScriptNotify = {
      OnGameEvent = function(id) seen[#seen + 1] = id return "ok", id end,
      OnGameEventWithValues = function(id, a, b, c) seen[#seen + 1] = id .. ":" .. a .. b .. tostring(c) end,
    })");
  // Functions are looked up when Init runs, so it must follow the script that defines the table; a
  // table defined later stays unseen until the next Init.
  LuaCallbacks::Init();
  ScriptCallBridge::Notify(4);
  ScriptCallBridge::Notify(3);
  ScriptCallBridge::Notify(5);
  std::optional<LuaArgs> r = ScriptCallBridge::CallWithId(17);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].AsString(), "ok");
  EXPECT_EQ((*r)[1].AsString(), "17");
  // The script wraps the third value in tostring because Lua cannot concatenate a boolean.
  ScriptCallBridge::CallWithIdAndValues(3, LuaValue(int64_t{7}), LuaValue("x"), LuaValue(true));
  // Id 3 is missing between 4 and 5: plain Notify does not deliver it, and it arrives only through
  // the call that carries values.
  EXPECT_EQ(Run("return table.concat(seen, ',')")[0].AsString(), "4,5,17,3:7xtrue");
}

TEST_F(ScriptCallBridgeTest, WithoutTheFunctionNothingIsCalledAndNothingRaised) {
  // Spans three stages, namely unbound callbacks, no table and an empty table, and none of them
  // may log an error.
  testing::LogCapture log;
  EXPECT_FALSE(ScriptCallBridge::CallWithId(5)) << "before the callbacks are bound";
  LuaCallbacks::Init();
  EXPECT_FALSE(ScriptCallBridge::CallWithId(5)) << "no notify table";
  Run("ScriptNotify = {}");
  LuaCallbacks::Init();
  EXPECT_FALSE(ScriptCallBridge::CallWithId(5));
  EXPECT_FALSE(ScriptCallBridge::CallWithIdAndValues(3, LuaValue(), LuaValue(), LuaValue()));
  ScriptCallBridge::Notify(3);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(ScriptCallBridgeTest, TheRootSurvivesSceneLoads) {
  engine::Player player{std::make_shared<engine::ManualClock>()};
  engine::Ref<engine::GameObject> root = engine::GameObject::Create("ScriptRoot");
  ScriptCallBridge::SetRoot(root);
  EXPECT_EQ(ScriptCallBridge::GetRoot().get(), root.get());
  EXPECT_TRUE(root->persistent());
  // The root is kept statically, so it is cleared before the local player and object go away.
  ScriptCallBridge::SetRoot(nullptr);
}

}  // namespace
}  // namespace kestrel::script
