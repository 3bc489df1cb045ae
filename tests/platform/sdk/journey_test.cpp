// The sample scripts' SDK journey module in the real script VM over the real
// hub and reporting adapters: the role data, the match's analytics marks and
// the count of what the scripts asked of the SDK.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "SdkFixture.h"
#include "platform/CrashKit.h"
#include "platform/DataKit.h"
#include "platform/Firebase.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;
using Pair = std::pair<std::string, std::string>;

class Journey : public SdkTest {
 protected:
  // Loads the module by hand in four steps: config, native table, module text, attach. The config
  // comes first because attaching the scripts reads it to find the adapters.
  void SetUp() override {
    WriteConfig(ConfigOf({"SDKProxyBizData", "SDKProxyFirebase", "SDKProxyCrashKit", "SDKProxyAppsFlyer"}));
    AttachScripts();
    std::ifstream in(std::string(KESTREL_SAMPLE_SCRIPTS) + "/SdkJourney.lua", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that cannot be opened gives an empty text, so a wrong path stops here and not as a
    // puzzling Lua error further down.
    ASSERT_FALSE(text.str().empty());
    // The text is passed with its length and handed over as a global, so no quotes or line breaks
    // in it need escaping inside another Lua chunk.
    lua_pushlstring(L(), text.str().data(), text.str().size());
    lua_setglobal(L(), "journey_text");
    // J.say is replaced before Attach so that lines printed while attaching are caught too, and
    // trisdk_init comes after it so that the call goes through the wrapper and is counted.
    Run("J = assert(load(journey_text, '@SdkJourney'))()\n"
        "lines = {}\n"
        "J.say = function(line) lines[#lines + 1] = line end\n"
        "J:Attach(_vantelsdk)\n"
        "_vantelsdk.trisdk_init()");
  }
  // Joins the lines in Lua and splits them again here, since one text is simpler to bring across
  // than a table. With nothing said the result is an empty list.
  std::vector<std::string> Lines() {
    script::LuaArgs r = Run("return table.concat(lines, '\\n')");
    std::vector<std::string> out;
    std::istringstream text(r[0].AsString());
    for (std::string line; std::getline(text, line);) out.push_back(line);
    return out;
  }
  static std::vector<std::string> Names(const std::vector<Pair>& events) {
    std::vector<std::string> out;
    for (const auto& [name, _] : events) out.push_back(name);
    return out;
  }
};

TEST_F(Journey, EachStepReachesTheAdaptersOnceAndTheSummaryCountsCallsAndCallbacks) {
  // The fields read the Lua globals a, s and r on each call, so changing a global between frames
  // changes the state of the match. started and battleStarted share s and therefore turn true in
  // the same frame.
  const char* tick =
      "J:Tick(_vantelsdk, { initResult = true, playerId = 1001, assigned = a, started = s, battleStarted = s,"
      " side = 2, result = r })\n";
  // Every frame hands the same state again: nothing goes out twice.
  Run(std::string("a, s, r = false, false, nil\n") + tick + tick + "a = true\n" + tick + tick + "s = true\n" + tick +
      "r = { own = 2, other = 0 }\n" + tick + tick);
  EXPECT_EQ(Names(DataKit::StandIn()->commits()),
            (std::vector<std::string>{"match_assigned", "match_start", "battle_start", "match_result"}));
  EXPECT_EQ(Names(Firebase::StandIn()->events()), Names(DataKit::StandIn()->commits()));
  EXPECT_EQ(json::parse(DataKit::StandIn()->commits()[3].second), (json{{"other", 0}, {"own", 2}}));
  EXPECT_EQ(json::parse(DataKit::StandIn()->commits()[2].second), (json{{"side", 2}}));
  DataKitSettings s = DataKit::StandIn()->Settings();
  EXPECT_EQ(s.accountId, "1001");
  ASSERT_TRUE(s.role);
  EXPECT_EQ(s.role->roleId, "1001");
  int steps = 0;
  // The headers are walked as a list of pairs because match_step is written again at every mark;
  // the four entries counted match the four marks. The player id is stored as JSON text, hence the
  // quotes inside the value.
  for (const auto& [key, value] : CrashKit::StandIn()->headers()) {
    if (key == "match_step") ++steps;
    if (key == "ext_player_id") EXPECT_EQ(value, "\"1001\"");
  }
  EXPECT_EQ(steps, 4);

  std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  // rfind with position 0 tests for a prefix: it can match only at the start of the line.
  EXPECT_EQ(lines[0].rfind("sdk: layer 2.1.3, battery ", 0), 0u) << lines[0];
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "sdk: role data of player 1001 sent to BIZDATA, CRASH_SDK and APPSFLYER"), 1);
  ASSERT_EQ(lines.back().rfind("sdk: the game called ", 0), 0u) << lines.back();
  EXPECT_NE(lines.back().find("trisdk_set_player_info"), std::string::npos);
  EXPECT_NE(lines.back().find("trisdk_init"), std::string::npos);
  // The result is handed in on two frames, yet the summary may be printed only once.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("sdk: the game", 0) == 0; }), 1);

  // Callbacks the queue hands back are counted by the wrapped tick, and only those.
  Run("_vantelsdk.timer_once(7, 0)");
  Advance(0.1);
  int delivered = DrainTicks();
  EXPECT_GE(delivered, 1);
  EXPECT_EQ(Run("return J.callbacks")[0].AsInteger(), delivered);
  // tick runs every frame and would swamp the count of calls, so it is left out of J.calls and
  // only the callbacks it delivers are counted.
  EXPECT_EQ(Run("return J.calls.tick")[0].IsNil(), true);
  EXPECT_EQ(Run("return J.calls.timer_once")[0].AsInteger(), 1);
}

TEST_F(Journey, ABattleWithoutALobbyMatchEndsWithTheCount) {
  // The running flag goes false, true, true, false, false. The first false must not end a battle
  // that never ran, and only the step from true to false gives battle_end, so the last frame adds
  // nothing.
  Run("for _, running in ipairs({ false, true, true, false, false }) do\n"
      "  J:Tick(_vantelsdk, { initResult = true, battleStarted = true, battleRunning = running })\n"
      "end");
  EXPECT_EQ(Names(DataKit::StandIn()->commits()), (std::vector<std::string>{"battle_start", "battle_end"}));
  std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("sdk: the game called ", 0), 0u) << lines.back();
  // No role data without a player.
  EXPECT_FALSE(DataKit::StandIn()->Settings().role);
}

TEST_F(Journey, WrappedFunctionsKeepTheirResultsAndErrors) {
  script::LuaArgs r = Run("return _vantelsdk.trisdk_sync_call('NOPE', 'SYNC_X', '{}', ''), _vantelsdk.os()");
  EXPECT_EQ(r[0].AsString(), "{}");
  EXPECT_EQ(r[1].AsString(), "ios");
  r = Run("return pcall(_vantelsdk.trisdk_cast, {}, 'CAST_X', '{}', '')");
  EXPECT_FALSE(r[0].AsBoolean());
  // The call failed on its table argument and still counts as 1, so the wrapper counts before it
  // passes the call on.
  EXPECT_EQ(Run("return J.calls.trisdk_cast")[0].AsInteger(), 1);
  // A second attach wraps nothing twice.
  Run("J:Attach(_vantelsdk) _vantelsdk.os()");
  // One call in the first chunk and one after the second attach make 2. A function wrapped twice
  // would have counted the second call double and given 3.
  EXPECT_EQ(Run("return J.calls.os")[0].AsInteger(), 2);
}

TEST_F(Journey, EventTextsAreValidJsonWhateverTheyHold) {
  // After C++ and Lua have each undone their escapes, a holds quotes, a line break and a
  // backslash, the characters that JSON requires to be escaped.
  script::LuaArgs r = Run("return J.Encode({ a = 'say \"hi\"\\n\\\\', b = 1.5, c = 3, d = true, e = { f = 'x' } })");
  json parsed = json::parse(r[0].AsString());
  EXPECT_EQ(parsed["a"], "say \"hi\"\n\\");
  EXPECT_EQ(parsed["b"], 1.5);
  EXPECT_EQ(parsed["c"], 3);
  EXPECT_EQ(parsed["d"], true);
  EXPECT_EQ(parsed["e"]["f"], "x");
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
