// The server clock's timers and the change notices as the scripts reach them.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "session/ServerTime.h"
#include "core/EventIds.h"
#include "session/DataRegistry.h"
#include "session/ServerDataManagers.h"

namespace kestrel::app::testing {
namespace {

// Runs Lua snippets against the session singletons and checks the outcome from C++. The scripts
// leave their findings in global tables, which the tests read back with ScriptInt and ScriptText,
// so a boolean is first turned into 1 or 0. The server clock is one shared instance, so it is
// reset after every test, before the base fixture is torn down.
class SessionDataScriptTest : public SessionTest {
 protected:
  void TearDown() override {
    session::ServerTime::GetInstance().Reset();
    SessionTest::TearDown();
  }
};

TEST_F(SessionDataScriptTest, ScriptTimersCountDownOnTheServerClock) {
  session::ServerTime& clock = session::ServerTime::GetInstance();
  clock.Reset();
  // The start value and the later steps add up to the final reading: 99 + 1.25 + 3 * 1.0 = 103.25,
  // read as 103.
  clock.SetTimestamp(99);
  clock.Update(1.25f);
  script::LuaHost::GetInstance().DoString(R"(
    Timers = { fired = 0, progress = {} }
    ServerTime.AddTimer("daily", 3, 1,
      function(t) Timers.fired = Timers.fired + 1; Timers.key = t.Key end,
      function(t) Timers.progress[#Timers.progress + 1] = t.Remaining end)
    ServerTime.AddTimer("forever", ServerTime.NeverDue, 1, nil, nil)
  )", "test");
  EXPECT_EQ(ScriptInt("ServerTime.GetRemaining('daily')"), 3);
  for (int i = 0; i < 3; ++i) clock.Update(1.0f);
  EXPECT_EQ(ScriptInt("Timers.fired"), 1);
  EXPECT_EQ(ScriptText("Timers.key"), "daily");
  // Packs two progress calls into one number: 2 left, then 1 left, gives 2 * 10 + 1 = 21, so their
  // order is checked too.
  EXPECT_EQ(ScriptInt("Timers.progress[1] * 10 + Timers.progress[2]"), 21);
  EXPECT_EQ(ScriptInt("ServerTime.GetRemaining('daily')"), -1);
  // The NeverDue timer outlives the same steps, and nil is accepted for both of its callbacks.
  EXPECT_TRUE(clock.HasTimer("forever"));
  EXPECT_EQ(ScriptInt("ServerTime.GetTimestamp()"), 103);
}

TEST_F(SessionDataScriptTest, ScriptListenersHearTheirPairAndCanBeTakenOff) {
  const int event = EventIds::At(81);
  script::LuaHost::GetInstance().DoString(R"(
    Heard = {}
    function OnPlayerChanged(id) Heard[#Heard + 1] = id end
  )", "test");
  script::LuaHost::GetInstance().DoString(
      "ChangeNotifier.Subscribe(7, " + std::to_string(event) + ", OnPlayerChanged)", "test");
  session::ChangeNotifier::Notify(7, event);
  session::ChangeNotifier::Notify(8, event);
  EXPECT_EQ(ScriptInt("#Heard"), 1);
  EXPECT_EQ(ScriptInt("Heard[1]"), 7);
  // Passes the same function value as Subscribe did, because a fresh closure would be a different
  // value in Lua.
  script::LuaHost::GetInstance().DoString(
      "ChangeNotifier.Unsubscribe(7, " + std::to_string(event) + ", OnPlayerChanged)", "test");
  EXPECT_EQ(session::ChangeNotifier::HandlerCount(7, event), 0u);
  session::ChangeNotifier::Notify(7, event);
  EXPECT_EQ(ScriptInt("#Heard"), 1);
  // Subscribing to 7 and notifying it must not create a registry entry for 7.
  EXPECT_EQ(ScriptInt("DataRegistry.Contains(7) and 1 or 0"), 0);
}

TEST_F(SessionDataScriptTest, ScriptsAddAndReadPlayerInfo) {
  script::LuaHost::GetInstance().DoString(R"(
    PlayerInfoCache.Set(5, "Five", 1, 2, "", "", 3)
    local e = PlayerInfo.New(6)
    e.Name = "Six"
    PlayerInfoCache.Add(e)
    Seen.count = PlayerInfoCache.Count()
    Seen.name = PlayerInfoCache.TryGet(6).Name
    Seen.missing = PlayerInfoCache.TryGet(7) == nil
  )", "test");
  EXPECT_EQ(ScriptInt("Seen.count"), 2);
  EXPECT_EQ(ScriptText("Seen.name"), "Six");
  EXPECT_EQ(ScriptInt("Seen.missing and 1 or 0"), 1);
  // The assert leaves the test on null, so the next line can dereference the entry.
  ASSERT_NE(session::PlayerInfoCache::GetInstance().TryGet(5), nullptr);
  EXPECT_EQ(session::PlayerInfoCache::GetInstance().TryGet(5)->valueD, 3);
  session::PlayerInfoCache::GetInstance().Clear();
}

TEST_F(SessionDataScriptTest, ScriptRecordsRefuseMissingArguments) {
  // pcall returns false when the call raises an error, so a 0 below means that nil was refused
  // with an error.
  script::LuaHost::GetInstance().DoString(R"(
    local v = AppVersion()
    v.Major, v.Minor, v.Patch = 1, 2, 30
    Seen.dotted = v:ToDotted()
    Seen.equalsNil = pcall(function() return v:Equals(nil) end)
    Seen.cleanNil = pcall(function() return MarkerTextCleaner.Clean(nil) end)
    Seen.kind = PackedIdParts.Kind(-1)
  )", "test");
  EXPECT_EQ(ScriptText("Seen.dotted"), "1.2.30");
  EXPECT_EQ(ScriptInt("Seen.equalsNil and 1 or 0"), 0);
  EXPECT_EQ(ScriptInt("Seen.cleanNil and 1 or 0"), 0);
  // -1 has all its bits set, yet the kind comes back as 1023, ten one-bits, and not as a negative
  // number.
  EXPECT_EQ(ScriptInt("Seen.kind"), 1023);
}

}  // namespace
}  // namespace kestrel::app::testing
