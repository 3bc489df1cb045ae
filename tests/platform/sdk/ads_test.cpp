#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/MobileAds.h"
#include "platform/sdk/adapters/GoogleAdProvider.h"
#include "platform/sdk/adapters/SDKProxyGoogleAds.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;

class Ads : public SdkTest {
 protected:
  // The meta text is pasted in unquoted, so it must be a complete JSON value. The configuration
  // has to be written before initSDK, which takes the adapter's settings from it.
  void Start(const std::string& meta = "{}") {
    WriteConfig(R"({"sdks":[{"class":"SDKProxyGoogleAds","meta_data":)" + meta + "}]}");
    adapter_.initSDK(&hub_);
  }
  // The slot is what status queries ask for, the unit is what the service loads, and the order id
  // becomes the ad's reward text.
  void Load(int cid, const std::string& slot, const std::string& order, const std::string& unit = "unit-1",
            const std::string& service = "google") {
    json p{{"service", service}, {"id", slot}, {"order_id", order}, {"service_extra", {{"unit_id", unit}}}};
    adapter_.async_call(cid, "ADS_LOAD", p.dump(), "");
  }
  json Status(const std::string& params) { return json::parse(adapter_.sync_call("ADS_STATUS", params, "")); }
  int StatusOf(const std::string& slot) { return Status(json{{"id", slot}}.dump())["code"].get<int>(); }
  /// Replies as "cid body" with the reply compacted.
  std::vector<std::string> Replies() {
    // The recorder keeps the callback id in the code field. Dumping the parsed reply sorts its
    // keys and removes the spacing, so replies can be compared as plain strings.
    std::vector<std::string> out;
    for (const auto& r : hub_.reports()) {
      if (r.kind == "callback") out.push_back(std::to_string(r.code) + " " + json::parse(r.data).dump());
    }
    return out;
  }
  // Ads are listed in order of creation, and one that has been replaced keeps its place, so tests
  // can still finish it by index.
  std::vector<std::shared_ptr<RewardedAdStandIn>> AdsMade() { return MobileAds::StandIn()->ads(); }

  SDKProxyGoogleAds adapter_;
  RecordingDelegate hub_;
};

constexpr const char* kNotReady = R"({"body":{"err_code":-98,"err_msg":"ad not ready"},"code":-1})";
constexpr const char* kLoadFailed = R"({"body":{"err_code":-99,"err_msg":"ad load failed"},"code":-1})";

TEST_F(Ads, StartUpStartsTheServiceWithTestDevicesEndingInTheSimulator) {
  Start(R"({"test_devices":["dev-a",5,"dev-b"]})");
  ASSERT_EQ(hub_.reports().size(), 1u);
  EXPECT_EQ(hub_.reports()[0].kind, "init");
  EXPECT_EQ(hub_.reports()[0].name, "GOOGLEADS");
  EXPECT_EQ(hub_.reports()[0].code, 0);
  EXPECT_EQ(MobileAds::StandIn()->starts(), 1);
  // The number 5 in the list is skipped because it is not a string, and "Simulator" is added last.
  EXPECT_EQ(MobileAds::StandIn()->testDevices(), (std::vector<std::string>{"dev-a", "dev-b", "Simulator"}));
  EXPECT_EQ(log_.Contains("SDKProxyGoogleAds: init google ads proxy"), Log::kVerbose);

  MobileAds::Install(nullptr);
  SDKProxyGoogleAds second;
  WriteConfig(R"({"sdks":[]})");
  // Drops the shared context so that the second adapter sees the new, empty configuration. Without
  // it the old test devices could still apply.
  VantelSDKContext::ResetShared();
  second.initSDK(&hub_);
  EXPECT_EQ(MobileAds::StandIn()->testDevices(), (std::vector<std::string>{"Simulator"}));
  EXPECT_FALSE(second.didFinishLaunchingWithOptions({}));
  EXPECT_FALSE(second.handleOpenURL("x://y"));
}

TEST_F(Ads, TheTypicalSequenceForOneSlotThroughTheHub) {
  WriteConfig(R"({"sdks":[{"class":"SDKProxyGoogleAds","meta_data":{}}]})");
  AttachScripts();
  RecordCallbacks("ASYNC_CALL");
  // Goes through the script module instead of calling the adapter, so the hub's lookup of
  // GOOGLEADS is tested too.
  auto status = [this] {
    return json::parse(Run(R"(return _vantelsdk.trisdk_sync_call("GOOGLEADS", "ADS_STATUS", '{"id":"slot"}', ""))")[0]
                           .AsString());
  };
  auto load = [this](int cid, const std::string& order) {
    Run("_vantelsdk.trisdk_async_call(" + std::to_string(cid) +
        R"(, "GOOGLEADS", "ADS_LOAD", '{"service":"google","id":"slot","order_id":")" + order +
        R"(","service_extra":{"unit_id":"u"}}', ""))");
  };

  EXPECT_EQ(status()["code"], 1097);
  load(1, "o-1");
  ASSERT_EQ(AdsMade().size(), 1u);
  RewardedAdStandIn& ad = *AdsMade()[0];
  EXPECT_EQ(ad.adUnitId(), "u");
  EXPECT_EQ(ad.customRewardText(), "o-1");
  EXPECT_EQ(status(), (json{{"code", 1098}, {"msg", "loading"}}));
  EXPECT_TRUE(ad.CompleteLoad());
  EXPECT_EQ(status(), (json{{"code", 1099}, {"msg", "loaded"}}));

  load(2, "o-2");
  // The same command now presents the loaded ad, and the number of ads stays at one.
  EXPECT_TRUE(ad.presented());
  EXPECT_EQ(ad.presenter(), &root_);
  EXPECT_EQ(AdsMade().size(), 1u);
  EXPECT_TRUE(ad.DidPresent());
  EXPECT_TRUE(ad.EarnReward());
  // The next ad for the unit loads ahead, its reward text the shown request's order.
  ASSERT_EQ(AdsMade().size(), 2u);
  EXPECT_EQ(AdsMade()[1]->customRewardText(), "o-2");
  EXPECT_TRUE(ad.Dismiss());
  // A dismissal after the reward loads once more; the reloads report nothing.
  ASSERT_EQ(AdsMade().size(), 3u);
  // The status follows the newest ad, which is still loading.
  EXPECT_EQ(status()["code"], 1098);
  // The dropped reload fails late: told to nobody, and the newer ad stays.
  EXPECT_TRUE(AdsMade()[1]->CompleteLoad("network down"));
  EXPECT_TRUE(AdsMade()[2]->CompleteLoad());
  EXPECT_EQ(status()["code"], 1099);
  // Replies wait in the callback queue and reach the scripts only on ticks, so the queue is
  // drained before they are read.
  DrainTicks();
  // Request 1 is answered once, as not ready. Request 2 is the one shown and gets two callbacks,
  // status 3 and then the closing status 4.
  EXPECT_EQ(Got(), (std::vector<std::string>{
                       "ASYNC_CALL|integer:1|s:{\n  \"body\": {\n    \"err_code\": -98,\n    \"err_msg\": \"ad not ready\"\n"
                       "  },\n  \"code\": -1\n}",
                       "ASYNC_CALL|integer:2|s:{\n  \"body\": {\n    \"status\": 3\n  },\n  \"code\": 0\n}",
                       "ASYNC_CALL|integer:2|s:{\n  \"body\": {\n    \"status\": 4\n  },\n  \"code\": 0\n}"}));
}

TEST_F(Ads, ADismissalWithoutARewardRepliesCloseAndLoadsOnce) {
  Start();
  Load(1, "s", "o1");
  AdsMade()[0]->CompleteLoad();
  Load(2, "s", "o2");
  AdsMade()[0]->Dismiss();
  // Only the dismissal starts a load here, whereas an earned reward starts one of its own
  // beforehand.
  ASSERT_EQ(AdsMade().size(), 2u);
  EXPECT_TRUE(AdsMade()[1]->loading());
  EXPECT_EQ(Replies(), (std::vector<std::string>{std::string("1 ") + kNotReady, R"(2 {"body":{"status":4},"code":0})"}));
}

TEST_F(Ads, ARequestIsAnsweredOnceEvenWhenItsLoadFails) {
  Start();
  Load(1, "s", "o1");
  Load(2, "s", "o2");  // still loading: not ready, no second load
  EXPECT_EQ(AdsMade().size(), 1u);
  EXPECT_TRUE(AdsMade()[0]->CompleteLoad("no fill"));
  EXPECT_EQ(log_.Contains("GAdSDK: Loading Failed"), Log::kVerbose);
  // Both requests were answered when they were made, so the failed load must not add another
  // reply.
  EXPECT_EQ(Replies(), (std::vector<std::string>{std::string("1 ") + kNotReady, std::string("2 ") + kNotReady}));
  // The failed load left the slot and the unit empty: the next request loads again.
  EXPECT_EQ(StatusOf("s"), 1097);
  Load(3, "s", "o3");
  EXPECT_EQ(AdsMade().size(), 2u);
  EXPECT_EQ(AdsMade()[1]->customRewardText(), "o3");
}

TEST_F(Ads, PresentationFailureIsTold) {
  Start();
  Load(1, "s", "o1");
  AdsMade()[0]->CompleteLoad();
  Load(2, "s", "o2");
  EXPECT_TRUE(AdsMade()[0]->FailToPresent("gone"));
  // The failure is told to request 2, which asked for the presentation, and not to request 1,
  // which started the load.
  EXPECT_EQ(Replies().back(), R"(2 {"body":{"err_code":-97,"err_msg":"ad display error"},"code":-1})");
  EXPECT_EQ(StatusOf("s"), 1097);
  EXPECT_EQ(AdsMade().size(), 1u);  // no reload after a failure
}

TEST_F(Ads, RequestsThatAreNotShown) {
  Start();
  Load(1, "s", "o1", "u", "facebook");  // another service: no reply at all
  adapter_.async_call(2, "ADS_OTHER", "{}", "");
  adapter_.async_call(3, "ADS_LOAD", "[1,2]", "");  // not an object: no service
  adapter_.async_call(4, "ADS_LOAD", R"({"service":"google","id":"s","service_extra":{"unit_id":"u"}})", "");
  adapter_.async_call(5, "ADS_LOAD", R"({"service":"google","id":"s","order_id":"","service_extra":{"unit_id":"u"}})", "");
  EXPECT_TRUE(AdsMade().empty());
  // A missing and an empty order id are treated alike: the request is answered with a load failure
  // and no ad is made. Requests 1 to 3 get no reply.
  EXPECT_EQ(Replies(), (std::vector<std::string>{std::string("4 ") + kLoadFailed, std::string("5 ") + kLoadFailed}));
  EXPECT_EQ(adapter_.pendingRequests(), 0u);
  EXPECT_EQ(log_.Contains("SDKProxyGoogleAds: google async_call"), Log::kVerbose);
}

TEST_F(Ads, StatusQueries) {
  Start();
  // A missing, empty or numeric id and parameters that are not an object all give -1099. A valid
  // id that was never requested is no error and gives 1097.
  struct Case {
    const char* params;
    json answer;
  } cases[] = {
      {"{}", {{"code", -1099}, {"msg", "bad state"}}},
      {R"({"id":""})", {{"code", -1099}, {"msg", "bad state"}}},
      {R"({"id":7})", {{"code", -1099}, {"msg", "bad state"}}},
      {"\"text\"", {{"code", -1099}, {"msg", "bad state"}}},
      {R"({"id":"never"})", {{"code", 1097}, {"msg", "not loaded"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Status(c.params), c.answer) << c.params;
  // Called directly because the answer to an unknown command is empty, which the Status helper
  // could not parse.
  EXPECT_EQ(adapter_.sync_call("ADS_OTHER", "{}", ""), "");
  EXPECT_EQ(AdStatusText(-1098), std::string("load error"));
  // A number that is no known status falls back to the text for a bad state.
  EXPECT_EQ(AdStatusText(5), std::string("bad state"));
  EXPECT_EQ(log_.Contains("SDKProxyGoogleAds: google sync_call"), Log::kVerbose);
}

TEST_F(Ads, ARecordOfAnotherKindIsRefusedByTheGoogleProvider) {
  auto info = std::make_shared<AdRequestInfo>();
  auto record = std::make_shared<VideoAdRequestRecord>(nullptr, "app", info);
  // Hands the record straight to the provider, since the adapter is not involved in this check.
  // The refusal is only logged, and no ad is created.
  GoogleAdProvider::instance()->showAdWith(record);
  EXPECT_EQ(log_.Contains("GAdSDK: error ad's type"), Log::kVerbose);
  EXPECT_TRUE(AdsMade().empty());
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
