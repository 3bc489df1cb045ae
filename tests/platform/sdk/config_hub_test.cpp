/*
 * Exercises the merged SDK configuration and the adapter hub built on it, using scripted adapters.
 * The configuration tests read merged keys, per-class entries and switches, including what a
 * missing or malformed file gives. The hub tests register adapters, write the file and only then
 * touch the hub, because its set of adapters comes from that file. Calls go out through the hub to
 * adapters found by name, and adapter reports come back through the delegate pointer each adapter
 * received, ending in a recording delegate.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/sdk/core/VantelSDKManager.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;
using Context = SdkTest;

// Two entries share a class, so their keys merge and the later app_id, "second", wins over
// "first". The entry with no class must not disturb the others. The "class" key is dropped from
// the merged entry, and "sdks" from the whole configuration.
TEST_F(Context, MergesEntriesByClassBesideTopLevelKeys) {
  WriteConfig(R"({"sdks":[{"class":"SDKProxyFacebook","meta_data":{"app_id":"first"}},
                          {"class":"SDKProxyFacebook","meta_data":{"app_id":"second"},"extra":3},
                          {"meta_data":{}}],
                  "use_vantelsdk_pay":true,"meta":{"k":1},"tag":"t"})");
  const json* fb = VantelSDKContext::sdkConfigForClass("SDKProxyFacebook");
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ((*fb)["meta_data"]["app_id"], "second");
  EXPECT_EQ((*fb)["extra"], 3);
  EXPECT_FALSE(fb->contains("class"));
  // Switches and entries share one map.
  EXPECT_TRUE(VantelSDKContext::Switch("use_vantelsdk_pay"));
  ASSERT_NE(VantelSDKContext::sdkConfigForClass("use_vantelsdk_pay"), nullptr);
  EXPECT_EQ(*VantelSDKContext::sdkConfigForClass("use_vantelsdk_pay"), true);
  EXPECT_EQ((*VantelSDKContext::sdkConfig())["tag"], "t");
  EXPECT_FALSE(VantelSDKContext::sdkConfig()->contains("sdks"));
}

TEST_F(Context, MissingFileLogsOnceAndEveryLookupIsEmpty) {
  EXPECT_EQ(VantelSDKContext::sdkConfig(), nullptr);
  EXPECT_EQ(VantelSDKContext::sdkConfigForClass("SDKProxyGoogle"), nullptr);
  EXPECT_FALSE(VantelSDKContext::Switch("use_vantelsdk_pay"));
  // Three lookups have run by now, so a count of exactly one shows that a failed load is not
  // logged again by each caller.
  EXPECT_EQ(log_.Count(VantelSDKContext::kLoadFailed), 1u);
  // The hub falls back to its default text: no adapters, and a result at once.
  RecordingDelegate d;
  TriSDKManager::instance().initSDK(&d);
  // With no adapters there is nobody to report back and trigger the combined result, so the hub
  // has to send it from inside initSDK: name "ALL", code 0 and an empty object.
  ASSERT_EQ(d.reports().size(), 1u);
  EXPECT_EQ(d.reports()[0].name, "ALL");
  EXPECT_EQ(d.reports()[0].code, 0);
  EXPECT_EQ(d.reports()[0].data, "{}");
}

// The array is left open, so the parser fails. Lookups then behave as with no file, and the hub
// loads no adapters.
TEST_F(Context, MalformedFileLogsTheParsersText) {
  WriteConfig("{\"sdks\": [");
  EXPECT_EQ(VantelSDKContext::sdkConfig(), nullptr);
  EXPECT_TRUE(log_.Contains("not a json format\n [json.exception.parse_error"));
  EXPECT_TRUE(TriSDKManager::instance().proxyNames().empty());
  // This is a second log line, from the hub. The first has a space between the newline and the
  // bracket, so it cannot satisfy this check.
  EXPECT_TRUE(log_.Contains("\n[json.exception.parse_error"));
}

// An object in place of the array yields no class entries, yet the rest of the file stays usable.
TEST_F(Context, SdksThatAreNotAnArrayStillMergeTheOtherKeys) {
  WriteConfig(R"({"sdks":{"class":"X"},"tag":"kept"})");
  EXPECT_EQ((*VantelSDKContext::sdkConfig())["tag"], "kept");
  EXPECT_EQ(VantelSDKContext::sdkConfigForClass("X"), nullptr);
}

// The same shared instance answers nothing before the operation is registered and "group-1"
// afterwards, so an absent kit must not be remembered as a final answer.
TEST_F(Context, GroupDeviceIdComesFromTheKitWhenItIsLinked) {
  EXPECT_EQ(VantelSDKContext::sharedInstance().groupDeviceId(), std::nullopt);
  SdkClasses::RegisterOperation("GroupDevice", "groupDeviceId",
                                [](const ClassArgs&) -> std::optional<std::string> { return "group-1"; });
  EXPECT_EQ(VantelSDKContext::sharedInstance().groupDeviceId(), "group-1");
}

using Hub = SdkTest;

TEST_F(Hub, NoAdaptersReportsAtOnceAndAgainThroughTheRecheck) {
  WriteConfig(ConfigOf({}));
  RecordingDelegate d;
  TriSDKManager::instance().initSDK(&d);
  TriSDKManager::instance().initSDK(&d);
  auto r = d.reports();
  ASSERT_EQ(r.size(), 2u);
  for (const auto& x : r) {
    EXPECT_EQ(x.name, "ALL");
    EXPECT_EQ(x.code, 0);
    EXPECT_EQ(x.data, "{}");
  }
  // The line is expected exactly when Log::kVerbose is true, so the check holds whichever value
  // the build uses.
  EXPECT_EQ(log_.Contains("recheckInit count == 0"), Log::kVerbose);
}

TEST_F(Hub, OneFailingAdapterIsRetriedAloneUntilItSucceeds) {
  RegisterTestProxy("ProxyA", {.name = "A"});
  RegisterTestProxy("ProxyB", {.name = "B", .initStatus = 1});
  WriteConfig(ConfigOf({"ProxyA", "ProxyB"}));
  RecordingDelegate d;
  TriSDKManager& hub = TriSDKManager::instance();
  hub.initSDK(&d);
  // Both adapters have reported, yet there is one report: the hub waits for the last answer and
  // then combines them. A gives 0 and B gives 1, so the code is 1 and msg names only B.
  ASSERT_EQ(d.reports().size(), 1u);
  EXPECT_EQ(d.reports()[0].code, 1);
  EXPECT_EQ(json::parse(d.reports()[0].data), (json{{"msg", "B"}}));
  EXPECT_TRUE(log_.Contains("init failed: B"));

  // Changes what B answers next time; the failure already reported stays as it was.
  SetInitStatus("ProxyB", 0);
  hub.initSDK(&d);
  // A succeeded in the first round and must not be started again, so its count stays at 1 while
  // B's reaches 2.
  EXPECT_EQ(Calls().Count("A", "initSDK"), 1);
  EXPECT_EQ(Calls().Count("B", "initSDK"), 2);
  ASSERT_EQ(d.reports().size(), 2u);
  EXPECT_EQ(d.reports()[1].code, 0);
  EXPECT_EQ(d.reports()[1].data, "{}");
}

// The file lists Google first, but the message starts with FB, so the hub does not iterate in file
// order. It joins adapter names, not class names, and puts no separator between them.
TEST_F(Hub, FailedNamesAreJoinedInIterationOrder) {
  RegisterTestProxy("SDKProxyGoogle", {.name = "GOOGLE", .initStatus = 1});
  RegisterTestProxy("SDKProxyFacebook", {.name = "FB", .initStatus = 1});
  WriteConfig(ConfigOf({"SDKProxyGoogle", "SDKProxyFacebook"}));
  RecordingDelegate d;
  TriSDKManager::instance().initSDK(&d);
  ASSERT_EQ(d.reports().size(), 1u);
  EXPECT_EQ(json::parse(d.reports()[0].data)["msg"], "FBGOOGLE");
}

// An adapter with an initStatus of nullopt stays silent, which models one that answers later. A
// second initSDK in that state reports an error at once but must keep the pending round alive.
TEST_F(Hub, AnOutstandingAdapterMakesTheRecheckFailAndStillCompletesLater) {
  RegisterTestProxy("ProxyA", {.name = "A"});
  RegisterTestProxy("ProxyB", {.name = "B", .initStatus = std::nullopt});
  WriteConfig(ConfigOf({"ProxyA", "ProxyB"}));
  RecordingDelegate d;
  TriSDKManager& hub = TriSDKManager::instance();
  hub.initSDK(&d);
  EXPECT_TRUE(d.reports().empty());
  hub.initSDK(&d);
  ASSERT_EQ(d.reports().size(), 1u);
  EXPECT_EQ(d.reports()[0].code, 1);
  EXPECT_EQ(json::parse(d.reports()[0].data)["msg"], "init recheck error");
  // Plays B's late answer through the pointer that B was given. A's earlier 0 still counts, so
  // this one report completes the round with code 0.
  Calls().delegates["B"]->initDelegate("B", 0, std::nullopt);
  ASSERT_EQ(d.reports().size(), 2u);
  EXPECT_EQ(d.reports()[1].code, 0);
  // A report after all have reported gives another combined result.
  Calls().delegates["B"]->initDelegate("B", 0, std::nullopt);
  EXPECT_EQ(d.reports().size(), 3u);
}

TEST_F(Hub, RoutesCommandsByNameAndAnswersUnknownNamesWithEmptyJson) {
  RegisterTestProxy("ProxyA", {.name = "A", .roleData = true});
  RegisterTestProxy("ProxyB", {.name = "B"});
  WriteConfig(ConfigOf({"ProxyA", "ProxyB"}));
  TriSDKManager& hub = TriSDKManager::instance();
  EXPECT_EQ(hub.sync_call("NOPE", "SYNC_X", "{}", ""), "{}");
  // The explicit length keeps the zero byte inside the last argument; a plain literal would end at
  // "c". All three bytes must reach the adapter.
  EXPECT_EQ(hub.sync_call("A", "SYNC_X", "{\"p\":1}", std::string("c\0d", 3)), "{\"ok\":1}");
  hub.login("A", "L");
  hub.logout("B", "O");
  hub.pay("A", "order-9", "P");
  hub.async_call("B", 12, "ASYNC_Y", "{}", "k");
  hub.cast("A", "CAST_Z", "{}", "");
  hub.setRoleData("A", "R", "enter");
  hub.setRoleData("B", "R", "enter");  // B does not offer it
  hub.login("NOPE", "L");
  // The lists are compared whole, so they also prove what did not happen: the login for "NOPE"
  // reached neither adapter, and B has no role entry.
  EXPECT_EQ(Calls().Of("A"), (std::vector<std::string>{"sync:SYNC_X:{\"p\":1}:" + std::string("c\0d", 3), "login:L",
                                                       "pay:order-9:P", "cast:CAST_Z:{}", "role:R:enter"}));
  EXPECT_EQ(Calls().Of("B"), (std::vector<std::string>{"logout:O", "async:12:ASYNC_Y:{}:k"}));
  ASSERT_TRUE(hub.proxyConfig("A"));
  // The text returned here still has its "class" key, unlike the merged entry from
  // sdkConfigForClass.
  EXPECT_EQ(json::parse(*hub.proxyConfig("A"))["class"], "ProxyA");
}

// Both adapters claim URLs and the file lists B first, yet A is asked first and B is not asked at
// all. Neither sets an orientation or a channel id, so the mask passed in, 30, comes back and the
// id is empty.
TEST_F(Hub, UrlWalkStopsAtTheFirstClaimAndOrientationsKeepTheDefault) {
  RegisterTestProxy("ProxyA", {.name = "A", .claimsUrls = true});
  RegisterTestProxy("ProxyB", {.name = "B", .claimsUrls = true});
  WriteConfig(ConfigOf({"ProxyB", "ProxyA"}));
  TriSDKManager& hub = TriSDKManager::instance();
  VantelSDKManager& facade = VantelSDKManager::instance();
  EXPECT_TRUE(facade.openURLWithOptions("app://x", {}));
  EXPECT_EQ(Calls().Count("A", "url:app://x"), 1);
  EXPECT_EQ(Calls().Count("B", "url:app://x"), 0);
  EXPECT_EQ(facade.supportedInterfaceOrientationsForWindow(30), 30u);
  EXPECT_EQ(hub.getChannelId(), std::nullopt);
  // Launching calls every adapter and answers true whatever they answer.
  EXPECT_TRUE(facade.didFinishLaunchingWithOptions({}));
  EXPECT_EQ(Calls().Count("A", "launch") + Calls().Count("B", "launch"), 2);
}

TEST_F(Hub, OrientationAndChannelIdComeFromAdaptersThatOfferThem) {
  RegisterTestProxy("ProxyA", {.name = "A", .orientationMask = 30, .channelId = ""});
  RegisterTestProxy("ProxyB", {.name = "B", .orientationMask = 2, .channelId = "chan"});
  WriteConfig(ConfigOf({"ProxyA", "ProxyB"}));
  TriSDKManager& hub = TriSDKManager::instance();
  VantelSDKManager& facade = VantelSDKManager::instance();
  EXPECT_EQ(facade.supportedInterfaceOrientationsForWindow(30), 2u);  // A answers the default, B differs
  EXPECT_EQ(hub.getChannelId(), "chan");                             // A's empty id is skipped
  EXPECT_FALSE(facade.openURLWithOptions("app://y", {}));
}

// The two failures differ in effect. An unknown class is passed over and loading goes on, while a
// second adapter named A ends the loop, so ProxyC is never reached although nothing is wrong with
// it.
TEST_F(Hub, UnknownClassesAreSkippedAndADuplicateNameStopsLoading) {
  RegisterTestProxy("ProxyA", {.name = "A"});
  RegisterTestProxy("ProxyA2", {.name = "A"});
  RegisterTestProxy("ProxyC", {.name = "C"});
  WriteConfig(ConfigOf({"Missing", "ProxyA", "ProxyA2", "ProxyC"}));
  EXPECT_EQ(TriSDKManager::instance().proxyNames(), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(log_.Contains("SDK class Missing not found!"));
  EXPECT_TRUE(log_.Contains("sdk A conflicted"));
  // The attempt is logged before the clash is found, so this line exists for ProxyA2 too.
  EXPECT_EQ(log_.Contains("try to load: ProxyA2"), Log::kVerbose);
  EXPECT_FALSE(log_.Contains("try to load: ProxyC"));
}

TEST_F(Hub, RelaysAdapterReportsUnchanged) {
  RegisterTestProxy("ProxyA", {.name = "A"});
  WriteConfig(ConfigOf({"ProxyA"}));
  RecordingDelegate d;
  TriSDKManager::instance().initSDK(&d);
  // The pointer exists only after initSDK has handed it to the adapter, so this lookup has to
  // follow that call.
  TriSDKDelegate* hub = Calls().delegates["A"];
  hub->loginDelegate("A", 0, std::string("{\"token\":\"t\"}"));
  hub->paymentDelegate("A", 7, std::nullopt);
  hub->luaCallback("A", 5, "{}", std::nullopt);
  hub->luaEvent("A", "EVT_X", "d", std::string("c"));
  auto r = d.reports();
  // Index 0 holds the combined init result, so the four relayed reports start at index 1.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[1].kind, "login");
  EXPECT_EQ(r[1].data, "{\"token\":\"t\"}");
  EXPECT_EQ(r[2].kind, "payment");
  EXPECT_EQ(r[2].code, 7);
  EXPECT_EQ(r[3].kind, "callback");
  EXPECT_EQ(r[3].code, 5);
  EXPECT_EQ(r[4].kind, "event:EVT_X");
}

TEST_F(Hub, EightAdaptersReportingFromEightThreadsGiveOneCombinedResult) {
  std::vector<std::string> classes;
  for (int i = 0; i < 8; ++i) {
    std::string cls = "Proxy" + std::to_string(i);
    // With no status set, initSDK returns with all eight adapters pending, and the threads below
    // supply every answer.
    RegisterTestProxy(cls, {.name = "N" + std::to_string(i), .initStatus = std::nullopt});
    classes.push_back(cls);
  }
  WriteConfig(ConfigOf(classes));
  RecordingDelegate d;
  TriSDKManager::instance().initSDK(&d);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    std::string name = "N" + std::to_string(i);
    TriSDKDelegate* hub = Calls().delegates[name];
    // Captures copies, because name and i change or end with each iteration while the thread may
    // still be running.
    threads.emplace_back([hub, name, i] { hub->initDelegate(name, i == 3 ? 1 : 0, std::nullopt); });
  }
  for (auto& t : threads) t.join();
  auto r = d.reports();
  // Whichever thread reports last must be the only one to send the result. A lost count would give
  // no report here, and a double one would give two.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].code, 1);
  EXPECT_EQ(json::parse(r[0].data)["msg"], "N3");
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
