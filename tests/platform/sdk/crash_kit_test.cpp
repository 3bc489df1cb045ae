#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/CrashKit.h"
#include "platform/Device.h"
#include "platform/sdk/adapters/SDKProxyCrashKit.h"
#include "platform/sdk/core/NativeEntries.h"

namespace kestrel::platform::sdk::testing {
namespace {

using Crash = SdkTest;

TEST_F(Crash, TheLaunchStartsTheKitWithItsConfiguration) {
  WriteConfig(R"({"sdks":[{"class":"SDKProxyCrashKit","meta_data":{"is_international":true}}],"game_id":"77"})");
  SDKProxyCrashKit adapter;
  EXPECT_TRUE(adapter.didFinishLaunchingWithOptions({}));
  CrashKitStandIn& kit = *CrashKit::StandIn();
  EXPECT_EQ(kit.calls(), (std::vector<std::string>{"start", "upload", "check:0:1"}));
  CrashKitConfig c = kit.config();
  // With no app_id in meta_data the name is "app" followed by game_id, so "77" gives "app77". When
  // app_id is present, as in the second launch below, it is used unchanged.
  EXPECT_EQ(c.appName, "app77");
  EXPECT_EQ(c.version, "1.0.0");
  EXPECT_EQ(c.buildDate, "1");
  EXPECT_EQ(c.deviceId, Device::Get().Facts().vendorId);
  EXPECT_TRUE(c.international);
  EXPECT_FALSE(c.crashCaptureDisabled);
  EXPECT_EQ(log_.Contains("CrashKit crash SDK start success"), Log::kVerbose);

  // A failed start still uploads and checks.
  kit.SetAnswers(false, true);
  // The shared context is dropped before each new file, so that the adapter sees the new values
  // and not those of the earlier launch.
  VantelSDKContext::ResetShared();
  WriteConfig(R"({"sdks":[{"class":"SDKProxyCrashKit","meta_data":{"app_id":"A1"}}],"game_id":"77"})");
  adapter.didFinishLaunchingWithOptions({});
  EXPECT_EQ(kit.config().appName, "A1");
  EXPECT_EQ(log_.Contains("_____!!!WARN: CrashKit crash SDK start failed!!!_____"), Log::kVerbose);
  // Two launches of three calls each: start, upload and check.
  EXPECT_EQ(kit.calls().size(), 6u);

  VantelSDKContext::ResetShared();
  WriteConfig(R"({"sdks":[{"class":"SDKProxyCrashKit"}]})");
  // With neither app_id nor game_id there is no name to start with. The kit is left alone, so
  // starts stays at 2, but the launch still answers true.
  EXPECT_TRUE(adapter.didFinishLaunchingWithOptions({}));
  EXPECT_EQ(log_.Contains("[CrashKit] ERROR: param game_id can not be nil !"), Log::kVerbose);
  EXPECT_EQ(kit.starts(), 2);
}

TEST_F(Crash, ReportsBecomeCustomLogsWithTheirKeysAndLayout) {
  WriteConfig(R"({"sdks":[{"class":"SDKProxyCrashKit","meta_data":{"app_id":"A1"}}],"game_id":"77","channel":"ch"})");
  SdkClasses::RegisterOperation("GroupDevice", "groupDeviceId", [](const ClassArgs&) { return std::optional<std::string>("G-1"); });
  // Some arguments are null. The missing trace leaves an empty line between the two markers, the
  // missing level becomes "exception", and the hash is stored in lower case.
  sdk_report_exception("csharp", nullptr, "boom", nullptr, "ABCDEF", "more");
  CrashKitStandIn& kit = *CrashKit::StandIn();
  ASSERT_EQ(kit.logs().size(), 1u);
  CrashCustomLog log = kit.logs()[0];
  EXPECT_EQ(log.logType, "csharp");
  std::string sep = SDKProxyCrashKit::kSeparator;
  EXPECT_EQ(log.detail, "Back traces starts.\n\nBack traces ends.\n" + sep + "\nmsg:\nboom\n" + sep + "\nextra_info:\nmore");
  // A vector of pairs is compared, so the order of the keys counts as well. cr_game_id carries
  // app_id "A1" in preference to game_id "77", and the empty game name is kept as a key.
  EXPECT_EQ(log.userInfo, (std::vector<std::pair<std::string, std::string>>{
                              {"cr_game_name", ""},
                              {"cr_pkg_name", "kestrel.client"},
                              {"cr_dsw", "750"},
                              {"cr_dsh", "1334"},
                              {"cr_group_device_id", "G-1"},
                              {"cr_log_level", "exception"},
                              {"cr_channel_id", "ch"},
                              {"cr_game_id", "A1"},
                              {"stackHash", "abcdef"},
                          }));
  EXPECT_EQ(log_.Contains("[CrashKit] custom log succeeded"), Log::kVerbose);

  // Each report breaks one rule. The last shows that the type is matched with its case: "csharp"
  // was accepted above, "CSharp" is not.
  struct Case {
    std::map<std::string, std::string> report;
    const char* line;
  } refused[] = {
      {{{"errMsg", "m"}}, "[CrashKit] logType is required"},
      {{{"logType", "lua"}, {"extra", "x"}}, "[CrashKit] errMsg or stackTrace is required"},
      {{{"logType", "CSharp"}, {"errMsg", "m"}}, "[CrashKit]: unsupported script exception type:CSharp"},
  };
  for (const Case& c : refused) {
    SDKProxyCrashKit::reportCustomException(c.report);
    EXPECT_EQ(log_.Contains(c.line), Log::kVerbose) << c.line;
  }
  EXPECT_EQ(kit.logs().size(), 1u);
  // The first answer is for start and the second for custom logs. The kit still receives the log
  // below; only the logged outcome changes.
  kit.SetAnswers(true, false);
  SDKProxyCrashKit::reportCustomException({{"logType", "lua"}, {"stackTrace", "t"}, {"logLevel", "Error"}});
  EXPECT_EQ(log_.Contains("[CrashKit] custom log failed"), Log::kVerbose);
  EXPECT_EQ(kit.logs()[1].userInfo[5], (std::pair<std::string, std::string>{"cr_log_level", "error"}));
  // With a trace but no message or extra text, the separator and the sections after it are left
  // out.
  EXPECT_EQ(kit.logs()[1].detail, "Back traces starts.\nt\nBack traces ends.");
}

// The update command prefixes its keys with "ext_", while the header command uses the key as
// given. Values are stored as JSON text, so the string n keeps its quotes and the array stays
// "[1]".
TEST_F(Crash, CommandsSetHeaderFieldsAndCreateLogs) {
  SDKProxyCrashKit adapter;
  RecordingDelegate hub;
  adapter.initSDK(&hub);
  ASSERT_EQ(hub.reports().size(), 1u);
  EXPECT_EQ(hub.reports()[0].name, "CRASH_SDK");
  adapter.cast("CAST_CRASH_SDK_UPDATE_DATA", R"({"uid": 5, "name": "n"})", "");
  adapter.cast("CAST_ADD_HEADER_INFO", R"({"key": "uid", "value": [1]})", "");
  // This cast and the three after it add no header: no value, empty text, text that is not JSON,
  // and an unknown command.
  adapter.cast("CAST_ADD_HEADER_INFO", R"({"key": "only"})", "");
  adapter.cast("CAST_ADD_HEADER_INFO", "", "");
  adapter.cast("CAST_CRASH_SDK_UPDATE_DATA", "not json", "");
  adapter.cast("CAST_UNKNOWN", R"({"key": "k", "value": 1})", "");
  auto headers = CrashKit::StandIn()->headers();
  EXPECT_EQ(headers, (std::vector<std::pair<std::string, std::string>>{
                         {"ext_name", "\"n\""}, {"ext_uid", "5"}, {"uid", "[1]"}}));
  adapter.cast("CAST_CREATE_CUSTOM_LOG", R"({"logType": "lua", "errMsg": "e"})", "");
  // Broken JSON acts like a report with no fields: it is refused for its missing logType, and the
  // count stays at 1.
  adapter.cast("CAST_CREATE_CUSTOM_LOG", "[broken", "");
  EXPECT_EQ(CrashKit::StandIn()->logs().size(), 1u);
  EXPECT_EQ(log_.Contains("[CrashKit] logType is required"), Log::kVerbose);
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
