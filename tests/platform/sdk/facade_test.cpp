/*
 * Follows VantelSDKManager and the start-up check in front of the adapters: with a network they
 * start at once, without one they wait for the network, or for the user's answer to an alert after
 * five seconds. Each test sets the reachability flags first, since attaching the scripts is what
 * triggers the check, and then moves the fixture's clock by hand. Results and adapter reports are
 * queued, and the tests read them as flat texts after draining the ticks.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "core/Log.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;

class Facade : public SdkTest {
 protected:
  void SetUp() override {
    RegisterTestProxy("ProxyA", {.name = "A"});
    // Only the title and the retry button are configured. The message and the cancel button are
    // left out on purpose, so the alert test can see configured texts and defaults side by side.
    WriteConfig(ConfigOf({"ProxyA"}, R"("init_network_config":{"title":"No link","retry_btn_title":"Again"})"));
  }
  ReachabilityStandIn& Reach() { return *Reachability::StandIn(); }
  AlertStandIn& Alert() { return *Alerts::StandIn(); }
  // An initSDK call on adapter A is the sign that the adapters were started; every start-up test
  // measures by this count.
  int HubInits() { return Calls().Count("A", "initSDK"); }
};

TEST_F(Facade, NetworkBackWithinFiveSecondsStartsTheAdaptersWithoutAnAlert) {
  Reach().SetFlags(0);
  AttachScripts();
  EXPECT_EQ(HubInits(), 0);
  EXPECT_TRUE(Reach().Monitoring());
  Advance(4.9);
  // The start happens inside this call: the count on the next line is already 1 with no tick
  // drained and no time passed.
  Reach().SetFlags(reach::kReachable | reach::kCellular);
  EXPECT_EQ(HubInits(), 1);
  EXPECT_FALSE(Reach().Monitoring());
  // Both the monitoring and the handler must be gone, or a later change of network could start the
  // adapters a second time.
  EXPECT_FALSE(Reach().HasHandler());
  // Brings the clock to exactly 5.0 seconds, the moment when the alert would have appeared had the
  // wait not been cancelled.
  Advance(0.1);
  EXPECT_TRUE(Alert().shown().empty());
}

TEST_F(Facade, AfterFiveSecondsTheAlertShowsConfiguredTextsAndDefaults) {
  Reach().SetFlags(std::nullopt);  // flags unreadable: no network
  AttachScripts();
  // 4.999 and then 0.001 seconds pin the limit from both sides: nothing just before five seconds,
  // one alert on reaching it.
  Advance(4.999);
  EXPECT_TRUE(Alert().shown().empty());
  Advance(0.001);
  ASSERT_EQ(Alert().shown().size(), 1u);
  const AlertContent content = Alert().shown()[0].content;
  EXPECT_EQ(content.title, "No link");
  EXPECT_EQ(content.message, VantelSDKInit::kDefaultMessage);
  EXPECT_EQ(content.cancelButton, "Ignore");
  EXPECT_EQ(content.otherButtons, (std::vector<std::string>{"Again"}));
  // The alert removes the change handler: the network coming back no longer starts anything.
  Reach().SetFlags(reach::kReachable);
  EXPECT_EQ(HubInits(), 0);
}

TEST_F(Facade, IgnoreStartsTheAdaptersAndTheResultReachesTheScripts) {
  Reach().SetFlags(0);
  AttachScripts();
  RecordCallbacks("TRISDK_EVENT");
  Advance(5.0);
  // Button 0 is the cancel button, "Ignore" by default, and button 1 is the retry button. Ignoring
  // starts the adapters although there is still no network.
  ASSERT_TRUE(Alert().Press(0));
  EXPECT_EQ(HubInits(), 1);
  EXPECT_FALSE(Reach().Monitoring());
  Run("_vantelsdk.trisdk_init()");
  EXPECT_EQ(DrainTicks(), 1);
  // Reads as the event name followed by its arguments, each with its type: kind 5 for the init
  // result, ALL for the adapter, status 0.0 and an empty object because nothing failed.
  EXPECT_EQ(Got(), (std::vector<std::string>{"TRISDK_EVENT|integer:5|s:ALL|float:0.0|s:{}"}));
}

TEST_F(Facade, RetryWithoutNetworkAsksAgainAndWithNetworkStarts) {
  Reach().SetFlags(0);
  AttachScripts();
  Advance(5.0);
  ASSERT_TRUE(Alert().Press(1));
  EXPECT_EQ(HubInits(), 0);
  // Two alerts were shown in all but only one is open, so the retry replaced the first alert and
  // did not stack another on top of it.
  ASSERT_EQ(Alert().openCount(), 1u);
  EXPECT_EQ(Alert().shown().size(), 2u);
  Reach().SetFlags(reach::kReachable);
  ASSERT_TRUE(Alert().Press(1));
  EXPECT_EQ(HubInits(), 1);
  EXPECT_EQ(log_.Contains("init: retry"), Log::kVerbose);
  EXPECT_EQ(log_.Contains("reachable: yes"), Log::kVerbose);
}

TEST_F(Facade, TrisdkInitGivesOneResultEachTimeBeforeOrAfterItArrives) {
  SetInitStatus("ProxyA", std::nullopt);  // A reports when the test says
  AttachScripts();
  RecordCallbacks("TRISDK_EVENT");
  Run("_vantelsdk.trisdk_init()");  // before the result
  EXPECT_EQ(DrainTicks(), 0);
  Calls().delegates["A"]->initDelegate("A", 1, std::nullopt);
  EXPECT_EQ(DrainTicks(), 1);
  // On failure the object names the adapter that failed. The text is cut out after the last "|s:"
  // and parsed, so the spacing of the JSON does not matter.
  EXPECT_EQ(json::parse(Got().back().substr(Got().back().rfind("|s:") + 3)), (json{{"msg", "A"}}));
  EXPECT_NE(Got().back().find("float:1.0"), std::string::npos);

  // Asking again retries the failed adapter; now it succeeds at once.
  SetInitStatus("ProxyA", 0);
  Run("_vantelsdk.trisdk_init()");
  EXPECT_EQ(DrainTicks(), 1);
  EXPECT_EQ(Got().back(), "TRISDK_EVENT|integer:5|s:ALL|float:0.0|s:{}");
  // The second start is the retry of the adapter that reported status 1, so asking again calls
  // initSDK on it once more.
  EXPECT_EQ(HubInits(), 2);
  // And once more: no failures, one more result.
  Run("_vantelsdk.trisdk_init()");
  EXPECT_EQ(DrainTicks(), 1);
  EXPECT_EQ(Got().size(), 3u);
}

TEST_F(Facade, AdapterReportsBecomeScriptCallbacks) {
  AttachScripts();
  RecordCallbacks("TRISDK_EVENT");
  RecordCallbacks("ASYNC_CALL");
  // This is the delegate that the adapter was given, so the calls below take the same way in as a
  // real adapter's reports.
  TriSDKDelegate* hub = Calls().delegates["A"];
  hub->loginDelegate("A", 0, std::string("{\"token\":\"t\"}"));
  hub->logoutDelegate("A", 1, std::nullopt);
  hub->paymentDelegate("A", 0, std::string("p"));
  hub->luaEvent("A", "EVT_PUSH", "d", std::nullopt);
  hub->luaEvent("A", "EVT_PUSH", "d", std::string("c\0h", 3));
  hub->luaCallback("A", 9, "answer", std::nullopt);
  hub->luaCallback("A", 10, "answer", std::string("bulk"));
  EXPECT_EQ(DrainTicks(), 7);
  // The argument types are part of what scripts see: login and logout send their status as a
  // float, payment sends it as a text. A logout without a message still sends an empty text,
  // whereas an absent last part of an event or an answer shortens the argument list.
  EXPECT_EQ(Got(), (std::vector<std::string>{
                       "TRISDK_EVENT|integer:1|s:A|float:0.0|s:{\"token\":\"t\"}",
                       "TRISDK_EVENT|integer:2|s:A|float:1.0|s:",
                       "TRISDK_EVENT|integer:3|s:A|s:0|s:p",
                       "TRISDK_EVENT|integer:4|s:A|s:EVT_PUSH|s:d",
                       "TRISDK_EVENT|integer:4|s:A|s:EVT_PUSH|s:d|s:c" + std::string(1, '\0') + "h",
                       "ASYNC_CALL|integer:9|s:answer",
                       "ASYNC_CALL|integer:10|s:answer|s:bulk",
                   }));
}

TEST_F(Facade, UrlsAndTheBackgroundBecomeAppEvents) {
  AttachScripts();
  RecordCallbacks("APP_EVENT");
  VantelSDKManager& facade = VantelSDKManager::instance();
  // False only says that no adapter claimed the URL. The event is posted all the same, as the two
  // drained ticks below show.
  EXPECT_FALSE(facade.openURLWithOptions("app://open?x=1", {}));
  facade.applicationDidEnterBackground();
  EXPECT_EQ(DrainTicks(), 2);
  auto got = Got();
  ASSERT_EQ(got.size(), 2u);
  std::string text = got[0].substr(std::string("APP_EVENT|integer:0|s:").size());
  EXPECT_EQ(json::parse(text), (json{{"type", "handleOpenUrl"}, {"url", "app://open?x=1"}}));
  EXPECT_NE(text.find('\n'), std::string::npos);  // pretty-printed
  EXPECT_EQ(got[1], "APP_EVENT|integer:1|nil");
  EXPECT_EQ(Calls().Count("A", "background"), 1);
}

TEST_F(Facade, LaunchStartsThePurchaseServiceWhenConfiguredAndRunsEveryLaunchHook) {
  // Replaces the config from SetUp. The scripts are never attached here, which is why the launch
  // hook runs while initSDK does not.
  WriteConfig(ConfigOf({"ProxyA"}, R"("use_vantelsdk_pay":true)"));
  int purchases = 0;
  VantelSDKManager::SetPurchaseServiceStarter([&purchases] { ++purchases; });
  EXPECT_TRUE(VantelSDKManager::instance().didFinishLaunchingWithOptions({}));
  EXPECT_EQ(purchases, 1);
  EXPECT_EQ(log_.Contains("use vantelsdk pay, init"), Log::kVerbose);
  EXPECT_EQ(Calls().Count("A", "launch"), 1);
  EXPECT_EQ(HubInits(), 0);  // nothing is initialised at launch
}

TEST_F(Facade, LocalNotificationsAndTheBrowserMaskGoThroughTheirHooks) {
  struct Recorder final : LocalNotificationService {
    std::vector<std::string> order;
    void didReceiveLocalNotification(const LocalNotification& n) override { order.push_back(n.identifier); }
  };
  auto recorder = std::make_shared<Recorder>();
  VantelSDKManager::SetLocalNotificationService(recorder);
  VantelSDKManager& facade = VantelSDKManager::instance();
  facade.didReceiveLocalNotification({"n1", "{}"});
  EXPECT_EQ(recorder->order, (std::vector<std::string>{"n1"}));
  // Without an answer from a browser source the mask passed in comes back unchanged; once the
  // source gives 2, the result for the same 30 is 2.
  EXPECT_EQ(facade.supportedInterfaceOrientationsForWindow(30), 30u);
  VantelSDKManager::SetBrowserOrientationSource([] { return std::optional<uint64_t>(2); });
  EXPECT_EQ(facade.supportedInterfaceOrientationsForWindow(30), 2u);
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
