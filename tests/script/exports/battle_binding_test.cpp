// The battle types the scripts reach, through the real VM.

#include <gtest/gtest.h>

#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "script/LuaEnv.h"
#include "script/binding/Binding.h"
#include "script/exports/Exports.h"
#include "script/exports/battle_script.gen.h"
#include "../ScriptTestSupport.h"

namespace kestrel::script::exports {
namespace {

// Every test gets its own LuaEnv with all exports opened, so globals such as teams or reg do not
// carry over from one test to another.
class BattleBinding : public ::testing::Test {
 protected:
  void SetUp() override { OpenAll(env.State()); }
  LuaArgs Run(const std::string& code) { return env.DoString(code, "=test"); }
  LuaEnv env;
};

TEST_F(BattleBinding, ScriptsBuildAnEmptyEntryReplyBodyAndFillIt) {
  // The entry is filled before it goes into Field6, and the body before it goes into the message,
  // because changes made through a copied value do not reach its owner. The write to Position.X
  // shows this: it alters a temporary copy, and the final read gives 0.
  LuaArgs r = Run(R"(
    local f = Battle.BattleMessage1006Fields.New()
    local fresh = f.Field1
    local entry = Battle.BattleData11.New()
    entry.Field1 = 42
    entry.Field6 = "name"
    entry.Field7.Position.X = 9  -- a copy: the entry keeps its own
    f.Field6 = { entry }
    f.Field5 = 7
    local m = Battle.BattleMessage1006.New()
    m.Data = f
    return fresh, #m.Data.Field6, m.Data.Field6[1].Field1, m.Data.Field6[1].Field6, m.Data.Field5,
           m.Data.Field8, m.Data.Field6[1].Field7.Position.X, m:Id(), Battle.BattleMessage1006.MessageId
  )");
  ASSERT_EQ(r.size(), 9u);
  // A new body does not start with all its fields at zero: Field1 is already 1 before the script
  // sets anything.
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsInteger(), 1);
  EXPECT_EQ(r[2].AsInteger(), 42);
  EXPECT_EQ(r[3].AsString(), "name");
  EXPECT_EQ(r[4].AsInteger(), 7);
  // Field8 was never assigned, and an unset value here reads as nil rather than as a number.
  EXPECT_TRUE(r[5].IsNil());
  EXPECT_EQ(r[6].AsNumber(), 0.0);
  EXPECT_EQ(r[7].AsInteger(), 1006);
  EXPECT_EQ(r[8].AsInteger(), 1006);
}

TEST_F(BattleBinding, ReceivedTeamEntriesReachTheScriptsAsCopies) {
  net::BattleMessage2031 received;
  net::BattleMessage2031Data entry;
  entry.Field1 = 3;
  entry.Field2 = -5;
  entry.Field4 = 2;
  received.Data.Field1.Add(entry);
  env.Protected([&](lua_State* L) {
    // The push leaves one value on the stack, and lua_setglobal takes it off while naming it.
    ASSERT_TRUE(PushBattleMessage(L, received));
    lua_setglobal(L, "teams");
    net::BattleMessage1012 other;  // a type the scripts do not know
    EXPECT_FALSE(PushBattleMessage(L, other));
    // Removes the one value that a refused push leaves behind, so that the stack ends level.
    lua_pop(L, 1);
  });
  received.Data.Field1.Clear();  // the script's copy does not change
  LuaArgs r = Run(R"(
    local e = teams.Data.Field1[1]
    return #teams.Data.Field1, e.Field1, e.Field2, e.Field4, teams:Name()
  )");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].AsInteger(), 1);
  EXPECT_EQ(r[1].AsInteger(), 3);
  EXPECT_EQ(r[2].AsInteger(), -5);
  EXPECT_EQ(r[3].AsInteger(), 2);
  EXPECT_EQ(r[4].AsString(), "BattleMessage2031");
  // Field1 is a number, so assigning text must raise an error. The helper returns the fixed marker
  // when none was raised, hence the inequality.
  EXPECT_NE(testing::LuaErrorOf([&] { Run("Battle.BattleData26.New().Field1 = 'text'"); }), "(no error)");
}

TEST_F(BattleBinding, The64BitIdOfTheTeamRegistryKeepsAllItsBits) {
  net::BattleMessage223 received;
  received.Data.Field1 = 0x8000000000000005ull;  // top bit set: a negative Lua integer with the same bits
  // The negative second value checks that signed fields keep their sign on the way into Lua.
  received.Data.Field2.Add(net::BattleData26{net::NetU32(7), net::NetS32(-2)});
  env.Protected([&](lua_State* L) {
    ASSERT_TRUE(PushBattleMessage(L, received));
    lua_setglobal(L, "reg");
  });
  // Copies the id from one message into another in Lua, which covers writing the top bit back to
  // C++ as well as reading it.
  LuaArgs r = Run(R"(
    local copy = Battle.BattleMessage223Fields.New()
    copy.Field1 = reg.Data.Field1
    return reg.Data.Field1, reg.Data.Field2[1].Field2, copy.Field1 == reg.Data.Field1
  )");
  ASSERT_EQ(r.size(), 3u);
  // Lua shows this id as -9223372036854775803; casting to unsigned gives the original bits back.
  EXPECT_EQ(static_cast<uint64_t>(r[0].AsInteger()), 0x8000000000000005ull);
  EXPECT_EQ(r[1].AsInteger(), -2);
  EXPECT_TRUE(r[2].AsBoolean());
}

TEST_F(BattleBinding, AReceived99ConvertsToTheTwoValuesTheScriptsKeep) {
  net::BattleMessage99 received;
  received.Data.Field1 = 1;
  received.Data.Field2 = 3;
  // As a signed 32-bit number this would turn into -294967296, so the check for 4000000000 shows
  // that it is widened without a sign.
  received.Data.Field4 = 4000000000u;  // the full unsigned range survives
  env.Protected([&](lua_State* L) {
    ASSERT_TRUE(PushBattleMessage(L, received));
    lua_setglobal(L, "m99");
  });
  LuaArgs r = Run("local v = Battle.Convert99(m99) return v.Field2, v.Field4, v.Field1");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].AsInteger(), 3);
  EXPECT_EQ(r[1].AsInteger(), 4000000000);
  // Field1 was set to 1 in the message, so nil means the conversion leaves it out, not that it was
  // empty.
  EXPECT_TRUE(r[2].IsNil());
  // Another message is a script error, not a crash.
  EXPECT_NE(testing::LuaErrorOf([&] { Run("Battle.Convert99(Battle.BattleMessage1006.New())"); }), "(no error)");
}

}  // namespace
}  // namespace kestrel::script::exports
