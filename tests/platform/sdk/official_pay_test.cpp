#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/PaymentKit.h"
#include "platform/sdk/adapters/SDKProxyOfficialPay.h"

namespace kestrel::platform::sdk::testing {
namespace {

using nlohmann::json;

class OfficialPay : public SdkTest {
 protected:
  PaymentKitStandIn& Kit() { return *PaymentKit::StandIn(); }
  void Start(const std::string& meta) {
    // The meta argument is spliced in as raw JSON, and the file must exist before initSDK reads
    // it.
    WriteConfig(R"({"sdks":[{"class":"SDKProxyOfficialPay","meta_data":)" + meta + "}]}");
    adapter_.initSDK(&hub_);
  }
  SDKProxyOfficialPay adapter_;
  RecordingDelegate hub_;
};

TEST_F(OfficialPay, TheFirstLoginInitialisesTheKitAndLaterOnesOnlyReport) {
  Start(R"({"pay_game_id":"cfg","key_file_path":"k.pem","orientation":2})");
  EXPECT_EQ(hub_.reports().at(0).code, 0);
  EXPECT_FALSE(adapter_.didFinishLaunchingWithOptions({}));
  EXPECT_TRUE(Kit().shared());
  // The player information may be any JSON and reaches the kit as text. The product_id of a login
  // becomes the kit's environment.
  adapter_.cast("CAST_PLAYER_LOGIN", R"({"user_id":"u1","player_info":{"lv":3},"product_id":"env","language":"en"})", "");
  ASSERT_EQ(Kit().initializations().size(), 1u);
  PaymentKitConfig c = Kit().initializations()[0];
  EXPECT_EQ(c.appId, "cfg");  // the configured one when the login has none
  EXPECT_EQ(c.environmentId, "env");
  EXPECT_EQ(c.businessId, "GAME");
  EXPECT_EQ(c.keyFilePath, "k.pem");
  EXPECT_EQ(c.language, "en");
  EXPECT_EQ(c.locale, 2);
  EXPECT_EQ(c.orientation, 2);
  EXPECT_FALSE(c.notifyUrl);
  // A numeric user_id is turned into text.
  adapter_.cast("CAST_PLAYER_LOGIN", R"({"user_id":42,"notify_url":"https://n.example"})", "");
  auto logins = Kit().logins();
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0].userId, "u1");
  EXPECT_EQ(logins[0].infoJson, R"({"lv":3})");
  EXPECT_EQ(logins[1].userId, "42");
  EXPECT_EQ(logins[1].notifyUrl, "https://n.example");
  EXPECT_EQ(Kit().initializations().size(), 1u);

  adapter_.cast("CAST_USER_LOGOUT", "", "");
  EXPECT_EQ(Kit().logouts(), 0);  // empty bytes do not parse
  EXPECT_TRUE(log_.Contains("param error:"));
  adapter_.cast("CAST_USER_LOGOUT", "{}", "");
  EXPECT_EQ(Kit().logouts(), 1);
  // The keys of the object are the product identifiers; their values, here 0 and an object, play
  // no part.
  adapter_.cast("CAST_REQUEST_PRODUCTS", R"({"p1": 0, "p2": {"x": 1}})", "");
  EXPECT_EQ(Kit().productLoads(), (std::vector<std::vector<std::string>>{{"p1", "p2"}}));
}

TEST_F(OfficialPay, WithoutAnApplicationIdTheKitStaysUninitialised) {
  Start(R"({"pay_game_id":""})");
  adapter_.cast("CAST_PLAYER_LOGIN", R"({"user_id":"u"})", "");
  EXPECT_TRUE(log_.Contains("[OfficialPay]ERROR:OfficialPay: set pay_game_id in sdkconfig.json"));
  EXPECT_TRUE(Kit().initializations().empty());
  // The kit's initialisation is tried at the first login only. That one stopped at the missing
  // identifier and was not reported, so of two logins the kit has seen one.
  adapter_.cast("CAST_PLAYER_LOGIN", R"({"user_id":"u"})", "");
  EXPECT_EQ(Kit().logins().size(), 1u);  // reported to the uninitialised kit
}

TEST_F(OfficialPay, PaymentsReportSuccessFailureAndCancel) {
  Start(R"({"pay_game_id":"cfg"})");
  adapter_.pay("o1", R"({"product_id":"gem","ext_info":{"order_amt":99,"currency":"USD","prd_name":"Gems"}})");
  auto purchases = Kit().purchases();
  ASSERT_EQ(purchases.size(), 1u);
  EXPECT_EQ(purchases[0].first, "gem");
  EXPECT_EQ(purchases[0].second.orderId, "o1");
  // The amount is handed over as JSON text, not as a number.
  EXPECT_EQ(purchases[0].second.amountJson, "99");
  EXPECT_EQ(purchases[0].second.productName, "Gems");
  EXPECT_FALSE(purchases[0].second.attachInfo);
  ASSERT_TRUE(Kit().Succeed(R"({"receipt":"r"})", true));
  adapter_.pay("o2", R"({"product_id":"gem"})");
  Kit().Fail({IPaymentKit::kCancelledCode, "cancelled", IPaymentKit::kErrorDomain, 4}, true);
  adapter_.pay("o3", R"({"product_id":"gem"})");
  // A cancel needs both the code and the kit's own error domain. The same code from another domain
  // is reported as a failure: code 1 instead of 2.
  Kit().Fail({IPaymentKit::kCancelledCode, "other kit", "OtherDomain", 5});
  auto r = hub_.reports();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[1].kind, "payment");
  EXPECT_EQ(r[1].code, 0);
  // The adapter adds the order identifier to the kit's result, so the receiver can match it to the
  // payment.
  EXPECT_EQ(json::parse(r[1].data), (json{{"receipt", "r"}, {"order_id", "o1"}}));
  EXPECT_EQ(r[2].code, 2);
  EXPECT_EQ(json::parse(r[2].data), (json{{"code", 20000000}, {"msg", "cancelled"}, {"error_type", IPaymentKit::kErrorDomain},
                                          {"order_id", "o2"}, {"order_state", 4}}));
  EXPECT_EQ(r[3].code, 1);
  EXPECT_EQ(log_.Contains("order[o1] state:1"), Log::kVerbose);
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
