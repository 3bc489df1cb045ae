// The cached callback wrappers called from the scripts, the exports opened in
// the host's environment, and the host's search paths from the settings asset.

#include <gtest/gtest.h>

#include <fstream>

#include "core/Log.h"
#include "engine/Resources.h"
#include "script/LuaCallbacks.h"
#include "script/LuaError.h"
#include "script/LuaHost.h"
#include "script/exports/Exports.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::script::exports {
namespace {

// Works on the host singleton rather than on a private LuaEnv, so it also covers how the exports
// get into the host's environment.
class ScriptExportsCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done before Init, so that the exports are present in the environment the host creates.
    Install();
    Install();  // a second call adds nothing
    LuaHost::GetInstance().Init()->MoveNext();
  }
  void TearDown() override { LuaHost::GetInstance().Release(); }
  LuaArgs Run(const std::string& code) { return LuaHost::GetInstance().DoString(code, "=test"); }
};

TEST_F(ScriptExportsCallbacks, WrappersBeforeAndAfterInit) {
  // Before Init: neutral values where the wrapper has one, an error elsewhere.
  LuaArgs before = Run(R"(
    LuaCallbacks.NotifyIfPresent(1)
    local ok, err = pcall(LuaCallbacks.QueryFlag, 3)
    return LuaCallbacks.QueryValue("items", 1, "cost", 42), LuaCallbacks.GetStringList(),
           LuaCallbacks.GetEventFunction("OnLogin"), ok, err
  )");
  EXPECT_EQ(before[0].AsInteger(), 42);
  EXPECT_TRUE(before[1].IsNil());
  EXPECT_TRUE(before[2].IsNil());
  EXPECT_FALSE(before[3].AsBoolean());
  EXPECT_NE(before[4].AsString().find("before the callbacks were bound"), std::string::npos);

  // All functions are defined before LuaCallbacks.Init() in the same chunk, because Init is what
  // binds them. The two callbacks passed in are Lua functions that travel through C++ and back
  // into Lua: the first collects 7 and "second", the other receives 2 + 3.
  LuaArgs r = Run(R"(
    function QueryFlag(v) return v > 1 end
    function CallWithCallback(v, done) done(v, "second") return "result" end
    function CallWith2Ints(a, b, done) done(a + b) end
    function GetStringList() return { "a", "b" } end
    function QueryValue(t, row, field) return row * 10 end
    ScriptEvents = { OnLogin = function() return "in" end }
    LuaCallbacks.Init()
    local got, sum
    local results = LuaCallbacks.CallWithCallback(7, function(...) got = { ... } end)
    LuaCallbacks.CallWith2IntsAndCallback(2, 3, function(s) sum = s end)
    local list = LuaCallbacks.GetStringList()
    local id = LuaCallbacks.MakeIdTable(99)
    return LuaCallbacks.QueryFlag(3), results[1], got[1], got[2], sum, #list, list[2],
           LuaCallbacks.QueryValue("items", 4, "cost", 0), id.id, LuaCallbacks.GetEventFunction("OnLogin")(),
           LuaCallbacks.GetEventFunction("")
  )");
  // Lua does not cut the last call in a return list to one value, so a count of 11 also shows that
  // the empty event name returns an explicit nil instead of nothing.
  ASSERT_EQ(r.size(), 11u);
  EXPECT_TRUE(r[0].AsBoolean());
  // CallWithCallback gives its results as a table, so the script's single return value sits at
  // index 1.
  EXPECT_EQ(r[1].AsString(), "result");
  EXPECT_EQ(r[2].AsInteger(), 7);
  EXPECT_EQ(r[3].AsString(), "second");
  EXPECT_EQ(r[4].AsInteger(), 5);
  EXPECT_EQ(r[5].AsInteger(), 2);
  EXPECT_EQ(r[6].AsString(), "b");
  EXPECT_EQ(r[7].AsInteger(), 40);
  EXPECT_EQ(r[8].AsInteger(), 99);
  EXPECT_EQ(r[9].AsString(), "in");
  EXPECT_TRUE(r[10].IsNil());
  // A function the scripts never defined is an error after Init too.
  EXPECT_THROW(Run("LuaCallbacks.QueryState()"), LuaError);
}

TEST_F(ScriptExportsCallbacks, HostEnvironmentHasEveryExport) {
  // One function from each of several export groups stands for its group; Log.level is compared
  // with the C++ level to show that it is a live value and not a missing field.
  LuaArgs r = Run("return type(Log.Error), type(LuaCallbacks.Init), type(ConfigTables.GetCharacterTable), "
                  "type(Lobby.New), Log.level");
  EXPECT_EQ(r[0].AsString(), "function");
  EXPECT_EQ(r[1].AsString(), "function");
  EXPECT_EQ(r[2].AsString(), "function");
  EXPECT_EQ(r[3].AsString(), "function");
  EXPECT_EQ(r[4].AsInteger(), Log::Level());
}

TEST(ScriptExportsSettings, SearchPathsKeepOnlyAbsoluteTemplates) {
  ScriptSettings s;
  // Without a settings object, and with one whose paths were not filled in, the built-in default
  // paths apply.
  EXPECT_EQ(OptionsFrom(nullptr).packageCPath, DefaultPackageCPath());
  EXPECT_EQ(OptionsFrom(&s).packagePath, DefaultPackagePath());

  testing::LogCapture log;
  // Templates are checked one by one. The absolute one stays, the relative one is dropped with an
  // error, the trailing ;; brings one more, and the relative C path below makes the third. The ;;
  // does not insert the default path, as it would in Lua's own path variables.
  s.PackagePath = "/opt/lua/?.lua;./?.lua;;";
  s.PackageCPath = "lib/?.so";
  LuaEnvOptions o = OptionsFrom(&s);
  EXPECT_EQ(o.packagePath, "/opt/lua/?.lua");
  // No C template survived the check, so the whole path falls back to the default.
  EXPECT_EQ(o.packageCPath, DefaultPackageCPath());
  EXPECT_EQ(log.Count(engine::LogType::Error, "not an absolute path"), 3u) << log.Dump();
}

TEST(ScriptExportsSettings, HostOptionsComeFromTheSettingsAsset) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "settings");
  // The stream is a temporary that closes at the end of this statement, so the asset is fully
  // written before the settings are read.
  std::ofstream(dir.path() / "settings" / "ScriptSettings.asset")
      << R"({"kind": "settings", "type": "ScriptSettings", "name": "ScriptSettings",
            "fields": {"PackagePath": "/srv/scripts/?.lua", "PackageCPath": ""}})";
  // The resource root is shared by the whole process, so it is put back as soon as the settings
  // have been applied, before the temporary directory goes away.
  auto oldRoot = engine::Resources::Root();
  engine::Resources::SetRoot(dir.path());
  ApplyScriptSettings();
  engine::Resources::SetRoot(oldRoot);
  EXPECT_EQ(LuaHost::GetInstance().Options().packagePath, "/srv/scripts/?.lua");
  // An empty path in the asset counts as not set and gives the default.
  EXPECT_EQ(LuaHost::GetInstance().Options().packageCPath, DefaultPackageCPath());
}

}  // namespace
}  // namespace kestrel::script::exports
