// The debug overlay's switch and events from a script.

#include <gtest/gtest.h>

#include "app/boot/GameScriptApi.h"
#include "battle/debug/DebugRecorder.h"
#include "engine/EngineFixture.h"
#include "script/LuaHost.h"

namespace kestrel::app {
namespace {

// Runs Lua against the debug overlay's switch and its two events. The script API is registered
// before the VM starts. The overlay outlives each test, so teardown switches it back on before the
// VM is released.
class DebugOverlayScriptTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    GameScriptApi::Register();
    script::LuaHost::GetInstance().Init()->MoveNext();
  }
  void TearDown() override {
    battle::DebugOverlay::GetInstance().SetEnabled(true);
    script::LuaHost::GetInstance().Release();
  }
  script::LuaArgs Run(const std::string& code) { return script::LuaHost::GetInstance().DoString(code, "=test"); }
};

TEST_F(DebugOverlayScriptTest, AScriptSubscribesToBothEventsAndLeavesThem) {
  Run(R"(
    seen = {}
    tokenA = DebugOverlay.add_EventA(function(on) seen[#seen + 1] = tostring(on) end)
    tokenB = DebugOverlay.add_EventB(function() seen[#seen + 1] = "b" end)
    DebugOverlay.SetEnabled(false)
    DebugOverlay.remove_EventA(tokenA)
    DebugOverlay.remove_EventB(tokenB)
    DebugOverlay.SetEnabled(true)
  )");
  script::LuaArgs r = Run("return table.concat(seen, ','), DebugOverlay.GetEnabled()");
  ASSERT_EQ(r.size(), 2u);
  // Switching off raises both events while both tokens are held, which gives "false" and then "b".
  // Switching on again follows the two removals and so adds nothing.
  EXPECT_EQ(r[0].AsString(), "false,b");
  EXPECT_TRUE(r[1].AsBoolean());
}

}  // namespace
}  // namespace kestrel::app
