// The battle's loading driven from the real script VM: an empty sequence and
// its events, and the main game's start of a battle's loading without a battle.

#include <gtest/gtest.h>

#include "app/boot/AppBinding.h"
#include "engine/EngineFixture.h"
#include "script/LuaHost.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"

namespace kestrel::app {
namespace {

class BattleLoadScriptTest : public engine::testing::EngineTest {
 protected:
  BattleLoadScriptTest() {
    // Init returns a routine that advances by steps; the fixture takes one step, then registers
    // the bindings into the host.
    script::LuaHost::GetInstance().Init()->MoveNext();
    AppBinding::Register();
  }
  // Releasing the host with each test keeps script globals from reaching the next one.
  ~BattleLoadScriptTest() override { script::LuaHost::GetInstance().Release(); }
  script::LuaArgs Run(const std::string& code) { return script::LuaHost::GetInstance().DoString(code, "=test"); }
};

// The completed handlers add 1 and 10 so the sum tells which ran: 10 means only the second did, 11
// would mean the removal failed, and 20 that the extra Update after completion raised it again.
// Zero ticks means the very first Update already returned true.
TEST_F(BattleLoadScriptTest, ScriptsTickASequenceUntilItCompletes) {
  script::LuaArgs r = Run(R"(
    local s = BattleLoadSequence()
    local prepared, completed = 0, 0
    s:AddPrepared(function() prepared = prepared + 1 end)
    local id = s:AddCompleted(function() completed = completed + 1 end)
    s:AddCompleted(function() completed = completed + 10 end)
    s:RemoveCompleted(id)
    s:ComputeTotalWeight()
    s:DisposeRemaining()
    local ticks = 0
    while not s:Update() do ticks = ticks + 1 end
    s:Update()
    return prepared, completed, ticks, s:GetTotalWeight()
  )");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsInteger(), 10) << "the removed handler is not raised; the other once";
  EXPECT_EQ(r[2].AsInteger(), 0);
  EXPECT_EQ(r[3].AsInteger(), 0);
}

TEST_F(BattleLoadScriptTest, WithoutStartDataTheMainGameGivesNoLoading) {
  // The start data lives in a singleton, so it is cleared here rather than assumed absent.
  world::GameMain::GetInstance().SetStartData(nullptr);
  kestrel::testing::LogCapture capture;
  script::LuaArgs r = Run(R"(
    local s = BattleLoadSequence()
    s:AddBattleSteps()
    return GameMain.BeginBattleLoading() == nil, s:Update()
  )");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_TRUE(r[1].AsBoolean()) << "nothing was added";
  // The capture opens before the script runs, so this counts the errors of the whole script.
  EXPECT_EQ(capture.Errors(), 2u);
}

}  // namespace
}  // namespace kestrel::app
