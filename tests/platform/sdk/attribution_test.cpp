#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "platform/AppsFlyer.h"
#include "platform/sdk/adapters/SDKProxyAppsFlyer.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;

class Attribution : public SdkTest {
 protected:
  AppsFlyerStandIn& Tracker() { return *AppsFlyer::StandIn(); }
  // The text is spliced in unquoted, so it must itself be a JSON object. The file has to exist
  // before initSDK, which takes its keys from it.
  void Configure(const std::string& meta) {
    WriteConfig(R"({"sdks":[{"class":"SDKProxyAppsFlyer","meta_data":)" + meta + "}]}");
    adapter_.initSDK(&hub_);
  }
  SDKProxyAppsFlyer adapter_;
  RecordingDelegate hub_;
};

TEST_F(Attribution, TheTrackerIsConfiguredFromTheEntryAndReportsLaunches) {
  // Registered before the start because the adapter asks for the group device id while it starts
  // and uses it as the customer user id.
  SdkClasses::RegisterOperation("GroupDevice", "groupDeviceId", [](const ClassArgs&) { return std::optional<std::string>("G-1"); });
  Configure(R"({"af_dev_key":"dk","af_app_id":"id1","debuggable":true})");
  ASSERT_EQ(hub_.reports().size(), 1u);
  EXPECT_EQ(hub_.reports()[0].code, 0);
  TrackerSettings s = Tracker().Settings();
  EXPECT_EQ(s.devKey, "dk");
  EXPECT_EQ(s.appleAppId, "id1");
  EXPECT_EQ(s.currencyCode, "USD");
  EXPECT_EQ(s.customerUserId, "G-1");
  EXPECT_TRUE(s.delegateSet);
  EXPECT_TRUE(s.isDebug);

  adapter_.applicationDidBecomeActive();
  EXPECT_EQ(Tracker().launches(), 1);
  adapter_.cast("CAST_INIT_APPSFLYER", R"({"appsflyer_disable":true,"collect_device_name":true})", "");
  // The settings are a copy, so they are fetched again to see what the cast changed.
  s = Tracker().Settings();
  EXPECT_TRUE(s.isStopTracking);
  EXPECT_TRUE(s.shouldCollectDeviceName);
  EXPECT_FALSE(s.isDebug);          // an absent flag counts as false
  EXPECT_EQ(s.currencyCode, "USD");  // kept without "currency_code"
  // Tracking was stopped by the cast, so this activation adds no launch and the count stays at 1.
  adapter_.applicationDidBecomeActive();
  EXPECT_EQ(Tracker().launches(), 1);
  adapter_.cast("CAST_INIT_APPSFLYER", R"({"currency_code":"EUR"})", "");
  EXPECT_EQ(Tracker().Settings().currencyCode, "EUR");
  adapter_.cast("CAST_UPDATE_UID", R"({"uid":"x"})", "");
  adapter_.cast("CAST_COMMIT_EVENT", R"({"event_name":"level","params":{"n":3}})", "");
  // The whole list is compared, which also shows that the uid cast before it recorded no event.
  // The params arrive as compact JSON text.
  EXPECT_EQ(Tracker().events(), (std::vector<std::pair<std::string, std::string>>{{"level", R"({"n":3})"}}));
  EXPECT_EQ(adapter_.sync_call("ANY", "{}", ""), "{}");

  // Both links reach the tracker, but only the user activity is reported as handled.
  EXPECT_FALSE(adapter_.openURLWithOptions("app://x", {}));
  EXPECT_TRUE(adapter_.continueUserActivity({"browsing", "https://link/"}, {}));
  adapter_.didRegisterForRemoteNotificationsWithDeviceToken("tok");
  EXPECT_EQ(Tracker().urls(), (std::vector<std::string>{"app://x", "https://link/"}));
  EXPECT_EQ(Tracker().uninstallTokens(), (std::vector<std::string>{"tok"}));
}

TEST_F(Attribution, AMissingKeyFailsTheStart) {
  Configure(R"({"af_app_id":"id1"})");
  // Code 1 reports the failed start; the tracker's settings stay untouched, as the empty key below
  // shows.
  EXPECT_EQ(hub_.reports().at(0).code, 1);
  EXPECT_TRUE(log_.Contains("[AppsFlyer]ERROR:AppsFlyer: set af_dev_key and af_app_id in sdkconfig.json"));
  EXPECT_EQ(Tracker().Settings().devKey, "");
}

TEST_F(Attribution, InvitationLinksAnswerOnceWithTheirAddress) {
  Configure(R"({"af_dev_key":"dk","af_app_id":"id1"})");
  adapter_.async_call(4, "ASYNC_GEN_INVITE_LINK", R"({"channel":"chat"})", "");
  auto built = Tracker().CompleteInvite("https://go.link/abc", true);
  ASSERT_TRUE(built);
  EXPECT_EQ(built->channel, "chat");
  EXPECT_FALSE(built->campaign || built->referrerName || built->referrerUid || built->referrerImageUrl);
  EXPECT_TRUE(built->parameters.empty());
  auto reports = hub_.reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].kind, "callback");
  // For a callback the code field carries the id of the call, 4; the outcome is the "code" inside
  // the data.
  EXPECT_EQ(reports[1].code, 4);
  EXPECT_EQ(json::parse(reports[1].data), (json{{"code", 0}, {"body", {{"url", "https://go.link/abc"}}}}));
  EXPECT_EQ(Tracker().invites(), (std::vector<std::pair<std::string, std::string>>{{"chat", "{}"}}));

  adapter_.async_call(5, "ASYNC_GEN_INVITE_LINK",
                      R"({"onelink_id":"ol","campaign":"c","referrer_uid":"u","custom_params":{"k":1}})", "");
  // No address stands for a failed link: the script still gets its answer, with code -1 and an
  // empty url.
  built = Tracker().CompleteInvite(std::nullopt);
  EXPECT_EQ(Tracker().oneLink(), "ol");
  EXPECT_EQ(built->campaign, "c");
  // The number 1 turns into the text "1", since link parameters are text on both sides.
  EXPECT_EQ(built->parameters, (std::map<std::string, std::string>{{"k", "1"}}));
  EXPECT_EQ(json::parse(hub_.reports().back().data), (json{{"code", -1}, {"body", {{"url", ""}}}}));
  EXPECT_EQ(Tracker().invites().size(), 1u);  // no link, no invitation recorded
  adapter_.async_call(6, "ASYNC_OTHER", "{}", "");
  // An unknown call opens no request, and the earlier ones are used up, so there is nothing to
  // complete.
  EXPECT_FALSE(Tracker().CompleteInvite("x"));
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
