#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/DataKit.h"
#include "platform/sdk/adapters/SDKProxyBizData.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;
using Pair = std::pair<std::string, std::string>;

class BizData : public SdkTest {
 protected:
  DataKitStandIn& Kit() { return *DataKit::StandIn(); }
  SDKProxyBizData adapter_;
};

TEST_F(BizData, CachedEventsGoOutInOrderOnceTheKitStarts) {
  SDKProxyBizData::uploadEvent("early", json{{"n", 1}});
  // A bare JSON string keeps its quotes when it is turned into text, hence "\"x\"" below.
  SDKProxyBizData::uploadEvent("second", json("x"));
  EXPECT_TRUE(Kit().uploads().empty());
  adapter_.cast("CAST_INIT_BIZDATA", R"({"ds_ch_id":"c2","channel_id":"c3","ds_sub_ch_id":"s","game_id":"g","debug":true})", "");
  DataKitSettings s = Kit().Settings();
  // The more specific key wins: "ds_ch_id" here and "ds_channel_id" in the second init both beat
  // "channel_id".
  EXPECT_EQ(s.channelId, "c2");
  EXPECT_EQ(s.subChannelId, "s");
  EXPECT_EQ(s.appId, "g");
  EXPECT_EQ(s.bizSource, "vantelsdk");
  EXPECT_EQ(s.logLevel, 1);
  // A failed start keeps the cache; the next init tries again.
  ASSERT_TRUE(Kit().AnswerStart(3));
  // The line is expected exactly when verbose logging is on, so the check holds with either
  // setting.
  EXPECT_EQ(log_.Contains("analytics init failed:3"), Log::kVerbose);
  EXPECT_FALSE(SDKProxyBizData::started());
  adapter_.cast("CAST_INIT_BIZDATA", R"({"ds_channel_id":"c1","channel_id":"c3"})", "");
  EXPECT_EQ(Kit().Settings().channelId, "c1");
  ASSERT_TRUE(Kit().AnswerStart(1));
  // The flush happens inside the successful answer; the events were neither lost nor sent twice by
  // the failed start.
  EXPECT_EQ(Kit().uploads(), (std::vector<Pair>{{"early", R"({"n":1})"}, {"second", "\"x\""}}));
  EXPECT_EQ(Kit().serviceStarts(), 1);
  SDKProxyBizData::uploadEvent("later", json(2));
  EXPECT_EQ(Kit().uploads().back(), (Pair{"later", "2"}));
  adapter_.cast("CAST_INIT_BIZDATA", "{}", "");  // started: the service only
  // Still two starts after three init casts: once the kit runs, another init skips the start.
  EXPECT_EQ(Kit().starts(), 2);
  EXPECT_EQ(Kit().serviceStarts(), 2);
}

TEST_F(BizData, EventsAccountAndRoleData) {
  adapter_.cast("CAST_COMMIT_EVENT", R"({"event_name":"sdk.startup","params":{"a":1}})", "");
  adapter_.cast("CAST_COMMIT_EVENT", R"({"event_name":"shop","params":[1]})", "");
  adapter_.cast("CAST_UPLOAD_EVENT", R"({"event_name":"now"})", "");
  adapter_.cast("CAST_COMMIT_EVENT", R"({"params":{}})", "");
  // No init cast is sent in this test, yet these events reach the kit. "sdk.startup" is uploaded
  // at once although it came as a commit, "shop" is committed, absent params become "null", and an
  // event without a name is dropped.
  EXPECT_EQ(Kit().uploads(), (std::vector<Pair>{{"sdk.startup", R"({"a":1})"}, {"now", "null"}}));
  EXPECT_EQ(Kit().commits(), (std::vector<Pair>{{"shop", "[1]"}}));

  adapter_.cast("CAST_UPDATE_DATA", R"({"player_name":"Ann"})", "");
  DataKitSettings s = Kit().Settings();
  ASSERT_TRUE(s.role);
  EXPECT_EQ(s.role->roleName, "Ann");
  // A missing field is set to the empty text, not left out.
  EXPECT_EQ(s.role->zoneId, "");
  adapter_.cast("CAST_UPDATE_DATA", R"({"uid":"u1","server_id":"7","chUserType":"t"})", "");
  s = Kit().Settings();
  EXPECT_EQ(s.accountId, "u1");
  EXPECT_EQ(s.channelUserType, "t");
  EXPECT_EQ(s.role->zoneId, "7");
  // A later update merges into the role: the name from the first cast survives a second one that
  // does not mention it.
  EXPECT_EQ(s.role->roleName, "Ann");
}

TEST_F(BizData, TheProductEntryNeedsItsIdsAndBuildsTheAddress) {
  SDKProxyBizData::initBizDataWithConfig(json{{"region", "eu"}});
  EXPECT_EQ(log_.Contains("[BizData] init failed: productId is required"), Log::kVerbose);
  WriteConfig(R"({"sdks":[]})");
  SDKProxyBizData::initBizDataWithConfig(json{{"product_id", "p9"}});
  EXPECT_EQ(log_.Contains("[BizData] init failed: game_id is not set in sdkconfig.json"), Log::kVerbose);
  // Both refusals come before the kit is touched; the product id is checked first, then the game
  // id from the configuration.
  EXPECT_EQ(Kit().starts(), 0);
  // The shared context has already met the first file, so it is reset before the new game id is
  // written.
  VantelSDKContext::ResetShared();
  WriteConfig(R"({"sdks":[],"game_id":"g5"})");
  SDKProxyBizData::initBizDataWithConfig(json{{"product_id", "p9"}, {"region", "eu"}, {"api_server", "ignored"}});
  // The region joins the product id with a hyphen and is left out when absent; a server given by
  // the caller has no effect.
  EXPECT_EQ(Kit().Settings().serverAddress, "https://p9-eu.collector.example/log/events");
  EXPECT_EQ(Kit().Settings().appId, "g5");
  Kit().AnswerStart(1);
  // Without the reset the class would count as started, and the next init would not build a new
  // address.
  SDKProxyBizData::Reset();
  SDKProxyBizData::initBizDataWithConfig(json{{"product_id", "p9"}});
  EXPECT_EQ(Kit().Settings().serverAddress, "https://p9.collector.example/log/events");
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
