#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "platform/Helpshift.h"
#include "platform/sdk/adapters/SDKProxyHelpshift.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;
using Support = SdkTest;

TEST_F(Support, InstallationNeedsItsThreeTexts) {
  WriteConfig(R"({"sdks":[{"class":"SDKProxyHelpshift","meta_data":{"api_key":"k","domain":"d.example","app_id":""}}]})");
  SDKProxyHelpshift adapter;
  RecordingDelegate hub;
  adapter.initSDK(&hub);
  EXPECT_EQ(hub.reports().at(0).code, 1);
  EXPECT_TRUE(log_.Contains("[Helpshift] set api_key, domain and app_id in sdkconfig.json"));
  EXPECT_FALSE(Helpshift::StandIn()->installed());

  // Drops the shared context before the new configuration; adapter and delegate stay, so the
  // second report lands at index 1.
  VantelSDKContext::ResetShared();
  WriteConfig(R"({"sdks":[{"class":"SDKProxyHelpshift","meta_data":{"api_key":"k","domain":"d.example","app_id":"a","debuggable":true}}]})");
  adapter.initSDK(&hub);
  EXPECT_EQ(hub.reports().at(1).code, 0);
  auto installed = Helpshift::StandIn()->installed();
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->domain, "d.example");
  EXPECT_TRUE(installed->logging);
  EXPECT_TRUE(installed->providerRegistered);
}

TEST_F(Support, TheFaqScreenLoginAndLogout) {
  AttachScripts();  // the game's view controller
  SDKProxyHelpshift adapter;
  adapter.cast("CAST_SHOW_FAQ",
               R"({"tags":["pay","login"],"meta_data":{"level":3},"custom_issue_fields":{"language":["dd","ja"],"x":1}})", "");
  // Fields of the wrong shape do not stop the screen. The language is the list's second entry:
  // ["dd","ja"] gives "language:ja", the one-entry list here gives no language call.
  adapter.cast("CAST_SHOW_FAQ", R"({"tags":"pay","meta_data":[1],"custom_issue_fields":{"language":["ja"]}})", "");
  adapter.cast("CAST_LOGIN_SUCCESS", R"({"uid":"p7"})", "");
  adapter.cast("CAST_LOGOUT_SUCCESS", "", "");
  adapter.cast("CAST_OTHER", "{}", "");
  HelpshiftStandIn& support = *Helpshift::StandIn();
  EXPECT_EQ(support.calls(), (std::vector<std::string>{"language:ja", "faq", "faq", "login:p7:", "logout"}));
  auto screens = support.screens();
  EXPECT_EQ(screens[0].tags, (std::vector<std::string>{"pay", "login"}));
  // The tags travel twice, as their own list and inside the metadata. Comparing parsed JSON keeps
  // key order out of it.
  EXPECT_EQ(json::parse(screens[0].metadataJson), (json{{"metadata", {{"level", 3}}}, {"tags", {"pay", "login"}}}));
  EXPECT_EQ(json::parse(*screens[0].issueFieldsJson), (json{{"language", {"dd", "ja"}}, {"x", 1}}));
  EXPECT_TRUE(screens[0].gotoConversationAfterContactUs);
  EXPECT_TRUE(screens[1].tags.empty());  // a single text is no list
  EXPECT_EQ(json::parse(screens[1].metadataJson)["metadata"], json::object());
  EXPECT_EQ(support.presenters()[0], &root_);
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
