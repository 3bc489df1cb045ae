// The sample scripts' adapter steps (SdkAdapters.lua) in the real script VM
// over the hub and the adapters of the sample configuration: each adapter is
// reached at its step, the match's voice room opens and closes on the voice
// engine, and a call naming no configured adapter warns and does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/AppsFlyer.h"
#include "platform/Firebase.h"
#include "platform/Helpshift.h"
#include "platform/PaymentKit.h"
#include "platform/RtcEngine.h"
#include "platform/SystemUi.h"
#include "platform/sdk/adapters/SDKProxyFacebook.h"

namespace kestrel::platform::sdk::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SampleAdapters : public SdkTest {
 protected:
  void SetUp() override {
    Log::SetVerbose(true);
    std::string config = ReadFile(std::string(KESTREL_SAMPLE_SCRIPTS) + "/../vantelsdk/sdkconfig.json");
    ASSERT_FALSE(config.empty());
    WriteConfig(config);
    AttachScripts();
    Load("SdkServices");
    Load("SdkAdapters");
    Run("lines = {}\n"
        "local function say(line) lines[#lines + 1] = line end\n"
        "S, A = package.loaded.SdkServices, package.loaded.SdkAdapters\n"
        "S.say, A.say = say, say\n"
        "PlayerData = { GetPlayerId = function() return 1001 end }\n"
        "_vantelsdk.register_cb('ASYNC_CALL', function(cid, ...) S:Answer(cid, ...) end)\n"
        "_vantelsdk.register_cb('TRISDK_EVENT', function(id, name, code) A:OnEvent(id, name, code) end)\n"
        "_vantelsdk.trisdk_init()");
    DrainTicks();
  }
  void TearDown() override { Log::SetVerbose(Log::kVerbose); }

  void Load(const std::string& name) {
    std::string text = ReadFile(std::string(KESTREL_SAMPLE_SCRIPTS) + "/" + name + ".lua");
    ASSERT_FALSE(text.empty()) << name;
    lua_pushlstring(L(), text.data(), text.size());
    lua_setglobal(L(), "module_text");
    Run("package.loaded['" + name + "'] = assert(load(module_text, '@" + name + "'))()");
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    std::istringstream text(Run("return table.concat(lines, '\\n')")[0].AsString());
    for (std::string line; std::getline(text, line);) out.push_back(line);
    return out;
  }
  bool Said(const std::string& start) {
    std::vector<std::string> lines = Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  }
};

TEST_F(SampleAdapters, EachStepReachesItsAdaptersOnceAndTheVoiceRoomOpensAndClosesOnTheEngine) {
  const char* tick = "A:Tick(_vantelsdk, { playerId = 1001, assigned = a, result = r })\n";
  Run(std::string("A:Started(_vantelsdk) A:Started(_vantelsdk)\n") + "a, r = false, nil\n" + tick + tick +
      "A:Voice('join') A:Voice('join') A:Voice('speaker', true) A:Voice('microphone', false) A:Voice('mute', true, 2001)\n"
      "a = true\n" + tick + "A:Voice('leave') A:Voice('leave')\n" + "r = { own = 2, other = 1 }\n" + tick + tick);
  DrainTicks();

  auto* facebook = dynamic_cast<SDKProxyFacebook*>(TriSDKManager::instance().proxy("FB"));
  ASSERT_NE(facebook, nullptr);
  std::vector<std::string> permissions = facebook->requestPermissions();
  EXPECT_EQ(std::count(permissions.begin(), permissions.end(), "user_friends"), 1);
  EXPECT_EQ(Firebase::StandIn()->topicCalls(), (std::vector<std::string>{"+kestrel_news", "-kestrel_news_v0"}));

  // Signed in: the payment account twice (before and after the re-link), one sign-out between.
  EXPECT_EQ(PaymentKit::StandIn()->logouts(), 1);
  EXPECT_EQ(PaymentKit::StandIn()->productLoads(), (std::vector<std::vector<std::string>>{{"sample.product"}}));
  ASSERT_FALSE(PaymentKit::StandIn()->logins().empty());
  EXPECT_EQ(PaymentKit::StandIn()->logins().back().userId, "1001");
  ASSERT_EQ(Helpshift::StandIn()->screens().size(), 1u);
  EXPECT_EQ(Helpshift::StandIn()->screens()[0].tags, (std::vector<std::string>{"lobby"}));

  // The room: set up once, joined as the local player, the switches, then left.
  std::shared_ptr<RtcEngineStandIn> engine = RtcEngineKit::StandIn()->engine();
  ASSERT_TRUE(engine);
  std::vector<std::string> calls = engine->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "join:1001:kestrel_match"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "leave"), 1);
  EXPECT_EQ(calls.back(), "leave");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "muteLocal:1"), calls.end());
  EXPECT_EQ(engine->tokens(), (std::vector<std::string>{""}));

  // The result: one system share carrying the score, one invite link.
  ASSERT_EQ(SystemUi::StandIn()->shareSheets().size(), 1u);
  EXPECT_TRUE(Said("sdk: the result 'A 2:1 match in Kestrel' shared to the system"));
  EXPECT_TRUE(Said("sdk: adapters set up: FB asked for the friends list"));
  EXPECT_TRUE(Said("sdk: the come-back reminder removed for the match"));
  EXPECT_TRUE(Said("sdk: the match's voice room left through AGORA"));
  std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("sdk: player 1001's payment account", 0) == 0; }),
            1);
}

TEST_F(SampleAdapters, ACallNamingNoConfiguredAdapterWarnsAndAnswersNeutrally) {
  script::LuaArgs r = Run(
      "_vantelsdk.trisdk_cast('NOPE', 'CAST_X', '{}', '')\n"
      "_vantelsdk.trisdk_login('NOPE', '{}')\n"
      "_vantelsdk.trisdk_async_call(7, 'NOPE', 'ASYNC_X', '{}', '')\n"
      "return _vantelsdk.trisdk_sync_call('NOPE', 'SYNC_X', '{}', '')");
  EXPECT_EQ(r[0].AsString(), "{}");
  EXPECT_TRUE(log_.Contains("TriSDKManager: cast CAST_X for 'NOPE', which no configured adapter has"));
  EXPECT_TRUE(log_.Contains("TriSDKManager: login for 'NOPE'"));
  EXPECT_TRUE(log_.Contains("TriSDKManager: async call ASYNC_X for 'NOPE'"));
  EXPECT_TRUE(log_.Contains("TriSDKManager: sync call SYNC_X for 'NOPE'"));
  EXPECT_EQ(DrainTicks(), 0);
  // The voice steps before the SDK has started do nothing.
  Run("A:Voice('join')");
  EXPECT_FALSE(RtcEngineKit::StandIn()->engine());
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
