#include <gtest/gtest.h>

#include <cstdlib>

#include "SdkFixture.h"
#include "core/Log.h"
#include "engine/Player.h"
#include "platform/sdk/SdkBridgeModule.h"
#include "platform/sdk/core/MainAppController.h"
#include "platform/sdk/core/NativeEntries.h"
#include "platform/sdk/core/SdkBridge.h"
#include "platform/sdk/core/SdkScriptModule.h"
#include "platform/sdk/services/Sysinfo.h"
#include "script/LuaHost.h"

namespace kestrel::platform::sdk::testing {
namespace {

using Entries = SdkTest;

// All three URL forms reach the adapter, but they answer differently. The options form returns
// what the facade returns, false here, and leaves no trace in engineUrls; the other two return
// true and are recorded there.
TEST_F(Entries, TheControllerIsMadeByNameAndOnlyTheOptionsUrlFormSkipsTheEngine) {
  RegisterTestProxy("ProxyA", {.name = "A"});
  WriteConfig(ConfigOf({"ProxyA"}));
  MainAppController::Register();
  // The factory returns the base type, so the cast on the next line is what proves that the
  // registered name picked MainAppController.
  std::unique_ptr<engine::AppController> c = engine::AppController::Create();
  ASSERT_NE(dynamic_cast<MainAppController*>(c.get()), nullptr);
  AttachScripts();
  RecordCallbacks("APP_EVENT");

  EXPECT_TRUE(c->DidFinishLaunchingWithOptions({}));
  EXPECT_TRUE(c->launched());
  EXPECT_EQ(Calls().Count("A", "launch"), 1);
  EXPECT_FALSE(c->OpenUrlWithOptions("app://a", {}));  // the facade's answer: no adapter claims it
  EXPECT_TRUE(c->OpenUrlFromSourceApplication("app://b", "src", ""));
  EXPECT_TRUE(c->HandleOpenUrl("app://c"));
  EXPECT_EQ(c->engineUrls(), (std::vector<std::string>{"app://b", "app://c"}));
  EXPECT_EQ(Calls().Count("A", "url:app://a"), 1);
  EXPECT_EQ(Calls().Count("A", "handle:app://c"), 1);
  EXPECT_EQ(DrainTicks(), 3);  // every form posts its open-URL event
  // Contains is compared with the build constant kVerbose and not with true, so the test holds in
  // both kinds of build: the line must be there when verbose logging is on and must be absent when
  // it is off.
  EXPECT_EQ(log_.Contains("MainAppController app_openUrl_options"), Log::kVerbose);
  // The class name is set on the class and not on the object c, so it would outlive this test if
  // it were not replaced here.
  engine::AppController::SetControllerClassName("");
}

// The player is never handed to the controller, which has to find the live one by itself. That is
// why the player is built first and stays in scope for the whole test.
TEST_F(Entries, TheEngineSidePassesPauseFocusAndQuitToThePlayer) {
  engine::Player player(std::make_shared<engine::ManualClock>());
  MainAppController c;
  c.DidEnterBackground();
  EXPECT_TRUE(player.paused());
  c.WillEnterForeground();
  EXPECT_FALSE(player.paused());
  c.WillTerminate();
  EXPECT_TRUE(player.quitRequested());
}

TEST_F(Entries, ExceptionReportsHoldExactlyThePresentTextsAndNeedTheCrashKit) {
  // With the class gone the report must end in a log line at most; the call itself still has to
  // return normally.
  SdkClasses::Remove(kCrashKitClass);  // a build without the crash adapter
  sdk_report_exception("csharp", "Error", "m", "t", nullptr, nullptr);
  EXPECT_EQ(log_.Contains(kCrashPluginMissing), Log::kVerbose);
  std::vector<ClassArgs> got;
  // The handler keeps a copy of each argument map in got, which it holds by reference, so got has
  // to be alive for every report made below.
  SdkClasses::RegisterOperation(kCrashKitClass, kReportCustomException,
                                [&got](const ClassArgs& a) -> std::optional<std::string> {
                                  got.push_back(a);
                                  return std::nullopt;
                                });
  sdk_report_exception(nullptr, nullptr, "message", "trace", nullptr, nullptr);
  sdk_report_exception("a", "b", "c", "d", "e", "f");
  ASSERT_EQ(got.size(), 2u);
  // Comparing whole maps shows that a null argument leaves its key out altogether. Of the six
  // arguments only the third and fourth are set, so exactly errMsg and stackTrace remain; a key
  // with an empty value would fail the comparison.
  EXPECT_EQ(got[0], (ClassArgs{{"errMsg", "message"}, {"stackTrace", "trace"}}));
  EXPECT_EQ(got[1].size(), 6u);
  // The value "e" was the fifth argument, which pins the position of stackHash. A swap of two
  // neighbouring texts would keep the size at 6 and be caught only by a check like this one.
  EXPECT_EQ(got[1].at("stackHash"), "e");
}

TEST_F(Entries, ClipboardTextRoundTripsAsAnOwnedCopy) {
  // An unset clipboard gives a null pointer and not an empty text, so callers have to test the
  // pointer before they read it.
  EXPECT_EQ(sdk_clipboard_get(), nullptr);
  // The two bytes C3 A9 are one character in UTF-8. They check that the text passes through
  // unchanged and is not converted or cut at a non-ASCII byte.
  sdk_clipboard_set("h\xC3\xA9llo");
  char* copy = sdk_clipboard_get();
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "h\xC3\xA9llo");
  // The caller owns the copy and releases it with free, so the entry point has to allocate it with
  // malloc or a function of that family.
  std::free(copy);
  // One entry in the history means that only the set wrote to the clipboard; reading it back wrote
  // nothing.
  EXPECT_EQ(Clipboard::StandIn()->history(), (std::vector<std::string>{"h\xC3\xA9llo"}));
}

TEST_F(Entries, NetworkStatusFollowsTheReachabilityFlags) {
  using namespace reach;
  // Status 2 is a reachable cellular route, 1 any other usable route and 0 no network. A route
  // that still requires a connection counts as usable when it can come up on demand or on traffic,
  // unless the user must step in: with kInterventionRequired added, the third row's flags drop
  // from 1 to 0. The last row shows that kCellular without kReachable is still 0.
  struct Case {
    uint32_t flags;
    int status;
  } cases[] = {
      {kReachable | kCellular, 2},
      {kReachable, 1},
      {kReachable | kConnectionRequired | kConnectionOnDemand, 1},
      {kReachable | kConnectionRequired | kConnectionOnTraffic, 1},
      {kReachable | kConnectionRequired | kConnectionOnDemand | kInterventionRequired, 0},
      {kReachable | kConnectionRequired, 0},
      {kCellular | kConnectionOnDemand, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Sysinfo::networkStatusForFlags(c.flags), c.status) << c.flags;
  // Flags that cannot be read count as no network, the same answer as for an unreachable host.
  Reachability::StandIn()->SetFlags(std::nullopt);
  EXPECT_EQ(Sysinfo::getNetwork(), 0);
  Reachability::StandIn()->SetFlags(kReachable);
  EXPECT_EQ(Sysinfo::getNetwork(), 1);
}

using Module = SdkTest;

TEST_F(Module, TheTableHoldsTheseFunctions) {
  std::vector<std::string> names;
  for (const auto& row : SdkModuleFunctions()) names.push_back(row.name);
  // The comparison covers the order as well as the names, so adding, renaming or moving a row in
  // the table means changing this list too.
  EXPECT_EQ(names, (std::vector<std::string>{"register_cb", "tick", "timer_once", "log", "os", "bin_version",
                                             "sdkinfo_get_version_name", "trisdk_init", "trisdk_login",
                                             "trisdk_logout", "trisdk_pay", "trisdk_async_call", "trisdk_sync_call",
                                             "trisdk_cast", "trisdk_set_player_info", "lread", "read_file",
                                             "writefile", "get_path", "save_to_keychain", "load_from_keychain",
                                             "delete_from_keychain", "save_to_userdefault", "load_from_userdefault",
                                             "delete_from_userdefault", "sysinfo_idfa", "sysinfo_idfv",
                                             "sysinfo_device_idfv", "sysinfo_group_device_id", "sysinfo_open_url",
                                             "can_open_url", "sysinfo_battery", "sysinfo_network_type",
                                             "sysinfo_os_version", "sysinfo_app_version_code",
                                             "sysinfo_app_version_name", "sysinfo_app_name", "sysinfo_bundleid",
                                             "sysinfo_model", "sysinfo_machine", "sysinfo_device_name",
                                             "sysinfo_statusbar_orientation", "sysinfo_safearea_inset",
                                             "sysinfo_screen_size", "sysinfo_mobile_info", "sysinfo_get_boot_time",
                                             "sysinfo_get_install_time", "sysinfo_set_audio_category",
                                             "sysinfo_audio_category", "sysinfo_ds_channel_id", "sysinfo_country",
                                             "sysinfo_language", "sysinfo_language_script", "sysinfo_apple_languages",
                                             "sysinfo_time_zone", "sysinfo_paths", "system_clock", "system_clock2",
                                             "check_permission_v2", "toast_open", "modal_open", "SHARE_TO_SYSTEM",
                                             "appstore_score", "appstore_write_comment", "gamecenter_enable", "http_get", "http_post",
                                             "http_get_file", "http_add_cert", "media_start_record", "media_stop_record",
                                             "media_start_play", "media_stop_play", "media_delete", "media_record_dir",
                                             "webview_open", "webview_close", "webview_is_opened", "webview_call_js",
                                             "webview_callback_js", "qrcode_scan",
                                             "LOCAL_NOTIFICATION_INIT",
                                             "ADD_LOCAL_NOTIFICATION", "REMOVE_LOCAL_NOTIFICATION", "iap_init",
                                             "iap_product_infos", "iap_purchase_product", "iap_can_buy_product",
                                             "iap_finish_transaction"}));
  AttachScripts();
  // A row in the table is not enough: each name must also resolve to a function from a script. The
  // name is appended to the failure text because the loop would otherwise not say which one is
  // absent.
  for (const auto& n : names) {
    EXPECT_EQ(Run("return type(_vantelsdk." + n + ")")[0], script::LuaValue("function")) << n;
  }
  // Lua's require returns what package.loaded holds, so this makes require('_vantelsdk') and the
  // global give the very same table.
  EXPECT_EQ(Run("return package.loaded._vantelsdk == _vantelsdk")[0], script::LuaValue(true));
}

TEST_F(Module, VersionsOsAndTheLog) {
  AttachScripts();
  auto r = Run("return _vantelsdk.sdkinfo_get_version_name('VANTELSDK'), _vantelsdk.sdkinfo_get_version_name('VANTELSDK_BASE'),"
               " _vantelsdk.sdkinfo_get_version_name('NOPE'), _vantelsdk.os(), _vantelsdk.bin_version()");
  // An unknown component name gives an empty text, not nil and not an error, so scripts can join
  // the result to other text without a check.
  EXPECT_EQ(r, (script::LuaArgs{"2.1.3", "2.0.6", "", "ios", "1.0.0"}));
  Run("_vantelsdk.log(12.5)");  // a number is taken as its text
  EXPECT_EQ(log_.Contains("[vantelSDK] - (Lua JSON Log) : 12.5"), Log::kVerbose);
  Run("_vantelsdk.log('a\\0b')");  // a text ends at its first zero byte
  EXPECT_EQ(log_.Contains("(Lua JSON Log) : a"), Log::kVerbose);
  // The length 20 is spelled out because a view made from the bare literal would stop at the zero
  // byte after 18 characters and repeat the check above.
  EXPECT_FALSE(log_.Contains(std::string_view("(Lua JSON Log) : a\0b", 20)));
  // A table has no text form that the argument check accepts, so the call raises an error instead
  // of logging something like an address.
  EXPECT_THROW(Run("_vantelsdk.log({})"), script::LuaError);
  EXPECT_THROW(Run("_vantelsdk.timer_once(1.5, 1)"), script::LuaError);  // ids must be integers
}

TEST_F(Module, HubFunctionsPassTextsAndFullBytes) {
  RegisterTestProxy("ProxyA", {.name = "A", .roleData = true});
  WriteConfig(ConfigOf({"ProxyA"}));
  AttachScripts();
  auto r = Run("return _vantelsdk.trisdk_sync_call('NOPE', 'SYNC_X', '{}', ''),"
               " _vantelsdk.trisdk_sync_call('A', 'SYNC_X', 'p\\0q', 'c')");
  // An adapter that is not there answers with an empty JSON object, so a script can decode the
  // reply either way.
  EXPECT_EQ(r, (script::LuaArgs{"{}", "{\"ok\":1}"}));
  Run("_vantelsdk.trisdk_login('A', 'L')\n"
      "_vantelsdk.trisdk_logout('A', 'O')\n"
      "_vantelsdk.trisdk_pay('A', 77, 'P')\n"
      "_vantelsdk.trisdk_async_call(3, 'A', 'ASYNC_Y', 'x', 'k\\0')\n"
      "_vantelsdk.trisdk_cast('A', 'CAST_Z', '{}', '')\n"
      "_vantelsdk.trisdk_set_player_info('A', 'R', 'levelup')");
  // The explicit lengths 3 and 2 keep the zero bytes in the expected texts, which a plain literal
  // would lose. The list starts with initSDK because attaching the scripts already started the
  // adapter, and the call to NOPE left no entry.
  EXPECT_EQ(Calls().Of("A"), (std::vector<std::string>{"initSDK", "sync:SYNC_X:" + std::string("p\0q", 3) + ":c",
                                                       "login:L", "logout:O", "pay:77:P",
                                                       "async:3:ASYNC_Y:x:" + std::string("k\0", 2), "cast:CAST_Z:{}",
                                                       "role:R:levelup"}));
  EXPECT_THROW(Run("_vantelsdk.trisdk_async_call('x', 'A', 'T', '', '')"), script::LuaError);
  // The value 1 << 40 is a valid Lua integer but too big for a 32-bit id. Cutting it down would
  // give 0 and answer under the wrong id, so it has to be refused.
  EXPECT_THROW(Run("_vantelsdk.trisdk_async_call(1 << 40, 'A', 'T', '', '')"), script::LuaError);
  EXPECT_THROW(Run("_vantelsdk.trisdk_login('A')"), script::LuaError);
}

// Has the plain signature that Lua registers and hands its body to Guarded, so that the C++
// exception is caught before it can unwind through Lua's own C frames.
int Throwing(lua_State* L) {
  return Guarded(L, [](lua_State*) -> int { throw PlatformException("NSInvalidArgumentException", "bad value"); });
}

TEST_F(Module, GuardedFunctionsLogPlatformExceptionsAndReturnNothing) {
  AttachScripts();
  lua_register(L(), "throwing", &Throwing);
  // Counting with select('#') tells no results from a single nil. The expected 0 also shows that
  // the script carries on after the exception.
  EXPECT_EQ(Run("return select('#', throwing())")[0], script::LuaValue(int64_t{0}));
  EXPECT_TRUE(log_.Contains("NSInvalidArgumentException, bad value"));
  EXPECT_TRUE(sdkarg::IsUtf8("h\xC3\xA9"));
  // C3 announces a second byte that never comes, so a text cut in the middle of a character is
  // rejected.
  EXPECT_FALSE(sdkarg::IsUtf8("\xC3"));
  EXPECT_FALSE(sdkarg::IsUtf8("\xC0\x80"));      // overlong
  EXPECT_FALSE(sdkarg::IsUtf8("\xED\xA0\x80"));  // surrogate
}

TEST_F(Module, BridgeModuleAttachesTheSdkAndReadsTheScriptTexts) {
  SdkBridgeModule& module = SdkBridgeModule::GetInstance();
  EXPECT_EQ(module.GetScriptText(), "");  // before Init
  script::LuaHost& host = script::LuaHost::GetInstance();
  host.CreateEnv();
  // The stubs check how each one is called. DeviceRecord compares self with the table, so it must
  // be called as a method, while OnNativeCall takes its value as the first parameter and would
  // break if self were passed. The handlers have to exist before Init, since OnAttached runs
  // during it.
  host.DoString("attached = nil\n"
                "VantelSdk = {\n"
                "  OnAttached = function(self, sdk) attached = (sdk == _vantelsdk) end,\n"
                "  DeviceRecord = function(self) return self == VantelSdk and 'device-1' or 'wrong self' end,\n"
                "  DeviceRecord2 = function(self) end,\n"
                "  OnNativeCall = function(v) return v * 2 end,\n"
                "}",
                "scripts");
  engine::EnumeratorPtr init = module.Init();
  // Init is stepped like a coroutine: one step that reports more to come, then the end. It cannot
  // be rewound, and the script state is checked only after both steps.
  EXPECT_TRUE(init->MoveNext());
  EXPECT_FALSE(init->MoveNext());
  EXPECT_THROW(init->Reset(), engine::NotSupportedError);
  // tick returns false here because no callback is waiting in the queue.
  EXPECT_EQ(host.DoString("return attached, type(_vantelsdk), _vantelsdk.tick()", "check"),
            (script::LuaArgs{true, "table", false}));
  EXPECT_EQ(module.GetScriptText(), "device-1");
  // DeviceRecord2 exists but returns nothing. That gives an empty text as well, plus a log line
  // which sets it apart from a real empty answer.
  EXPECT_EQ(module.GetScriptText2(), "");
  EXPECT_TRUE(log_.Contains(SdkBridgeModule::kNoResultLine));
  EXPECT_EQ(SdkBridge::CallScript(int64_t{21}), (script::LuaArgs{int64_t{42}}));
  host.DoString("VantelSdk.DeviceRecord = nil", "drop");
  EXPECT_EQ(module.GetScriptText(), "");
  // The host is a singleton, so the environment made here would stay in place for whatever test
  // runs next.
  host.Release();
}

TEST_F(Module, TheDefaultBindingAttachesNothing) {
  SdkBridge bridge;
  // The environment is made by hand and not through AttachScripts, so that nothing puts
  // `_vantelsdk` there before the bridge under test gets its turn.
  env_ = std::make_unique<script::LuaEnv>();
  bridge.Attach(*env_);
  EXPECT_EQ(Run("return _vantelsdk")[0], script::LuaValue());
  bridge.SetBinding(std::make_unique<NativeSdkBinding>());
  env_->Dispose();
  // With a real binding in place, attaching to a disposed environment must raise an error and not
  // touch the closed Lua state.
  EXPECT_THROW(bridge.Attach(*env_), script::InvalidOperationError);
  env_.reset();
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
