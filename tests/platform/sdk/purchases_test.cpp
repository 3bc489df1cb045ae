#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/Store.h"
#include "platform/sdk/modules/CryptModule.h"
#include "platform/sdk/services/IAPManager.h"
#include "platform/sdk/services/SdkServiceHooks.h"

namespace kestrel::platform::sdk::testing {
namespace {

StoreTransaction T(const std::string& id, TransactionState state, const std::string& product = "gem",
                   int error = 0) {
  // The receipt text is derived from the identifier so that a callback can be traced to its
  // transaction; error 0 leaves the message empty.
  return {id, product, int(state), "receipt-of-" + id, error, error ? "store error " + std::to_string(error) : ""};
}

class Purchases : public SdkTest {
 protected:
  void SetUp() override {
    AttachScripts();
    RecordCallbacks(IAPManager::kEventType);
    RecordCallbacks(IAPManager::kLoadType);
  }
  StoreStandIn& St() { return *Store::StandIn(); }
  /// Loads "gem" and "pack" and starts the scripts' event delivery.
  void Load() {
    Run("_vantelsdk.iap_init() _vantelsdk.iap_product_infos({'gem', 'pack'})");
    St().AnswerProducts({{"gem", "Gems", 0.99, "USD"}, {"pack", "Pack", 1200, "JPY"}});
  }
  std::vector<std::string> Callbacks() {
    // Returns everything recorded since SetUp, not just the new lines, so tests look at back() or
    // a fixed index.
    DrainTicks();
    return Got();
  }
};

TEST_F(Purchases, ProductsLoadOnceAndAnEmptyAnswerAllowsANewRequest) {
  // Values under number and text keys both count, and the set removes the repeated "gem". The
  // result is nil because no products are loaded yet.
  EXPECT_EQ(Run("return _vantelsdk.iap_product_infos({'gem', 'gem', a = 'pack'})")[0], script::LuaValue());
  ASSERT_EQ(St().productRequests().size(), 1u);
  EXPECT_EQ(St().productRequests()[0], (std::set<std::string>{"gem", "pack"}));
  St().AnswerProducts({});
  EXPECT_EQ(Callbacks(), (std::vector<std::string>{"LOAD_PRODUCT|integer:0|false"}));
  Run("_vantelsdk.iap_product_infos({'gem'})");
  EXPECT_EQ(St().productRequests().size(), 2u);
  St().FailProducts("offline");  // answered too, never left waiting
  Run("_vantelsdk.iap_product_infos({'gem'})");
  St().AnswerProducts({{"gem", "Gems", 0.99, "USD"}, {"pack", "Pack", 1200, "JPY"}}, true);
  EXPECT_EQ(Callbacks().back(), "LOAD_PRODUCT|integer:0|true");
  // Once loaded, the whole table is returned whatever names are asked for, so "other" is simply
  // absent. The price text follows the currency: two decimals for USD, none for JPY.
  EXPECT_EQ(Run("local t = _vantelsdk.iap_product_infos({'other'})\n"
                "return t.gem.name, t.gem.priceStr, t.gem.price, t.pack.priceStr, t.other"),
            (script::LuaArgs{"Gems", "$0.99", 0.99, "¥1200", nullptr}));
  EXPECT_EQ(St().productRequests().size(), 3u);  // no new request
  EXPECT_EQ(Callbacks()[1], "LOAD_PRODUCT|integer:0|false");
}

TEST_F(Purchases, ReadinessPurchaseAndFinishing) {
  // The second value tells why buying is not possible: 1 before products are loaded, 2 when the
  // device disallows payments, 3 while a purchased transaction waits to be finished.
  EXPECT_EQ(Run("return _vantelsdk.iap_can_buy_product()"), (script::LuaArgs{false, int64_t(1)}));
  Load();
  St().SetPaymentsAllowed(false);
  EXPECT_EQ(Run("return _vantelsdk.iap_can_buy_product()"), (script::LuaArgs{false, int64_t(2)}));
  EXPECT_EQ(Run("return _vantelsdk.iap_purchase_product('gem')")[0], script::LuaValue(false));
  EXPECT_EQ(log_.Contains("Purchases are disabled in your device 2"), Log::kVerbose);
  St().SetPaymentsAllowed(true);
  EXPECT_EQ(Run("return _vantelsdk.iap_can_buy_product()"), (script::LuaArgs{true}));
  EXPECT_EQ(Run("return _vantelsdk.iap_purchase_product('unknown')")[0], script::LuaValue(false));
  EXPECT_EQ(Run("return _vantelsdk.iap_purchase_product('gem')")[0], script::LuaValue(true));
  // The refused attempts, one with payments disabled and one for an unknown product, queued
  // nothing.
  EXPECT_EQ(St().payments(), (std::vector<std::string>{"gem"}));
  EXPECT_EQ(Run("return _vantelsdk.iap_finish_transaction()")[0], script::LuaValue(false));

  // Two purchased in one update: only the first reaches the scripts.
  St().Update({T("t0", TransactionState::Purchasing), T("t1", TransactionState::Purchased),
               T("t2", TransactionState::Purchased)},
              true);
  // The purchasing state gives event 3. A purchase gives event 5 with the product, the transaction
  // and the receipt in Base64.
  EXPECT_EQ(Callbacks(), (std::vector<std::string>{
                             "LOAD_PRODUCT|integer:0|true", "PURCHASE_EVENT|integer:3",
                             "PURCHASE_EVENT|integer:5|s:gem|s:t1|s:" + crypt::Base64Encode("receipt-of-t1")}));
  EXPECT_EQ(Run("return _vantelsdk.iap_can_buy_product()"), (script::LuaArgs{false, int64_t(3)}));
  EXPECT_EQ(Run("return _vantelsdk.iap_purchase_product('gem')")[0], script::LuaValue(false));
  EXPECT_TRUE(St().finished().empty());
  EXPECT_EQ(Run("return _vantelsdk.iap_finish_transaction()")[0], script::LuaValue(true));
  // The call finishes the transaction the scripts were told about; "t2" is not among the finished
  // ones.
  EXPECT_EQ(St().finished(), (std::vector<std::string>{"t1"}));
  EXPECT_EQ(Run("return _vantelsdk.iap_can_buy_product()"), (script::LuaArgs{true}));
}

class PurchasesAtLaunch : public Purchases {
 protected:
  void SetUp() override {
    // The order imitates a launch: configuration and hooks first, then the launch call that starts
    // the purchase service, and the scripts only afterwards.
    WriteConfig(ConfigOf({}, "\"use_vantelsdk_pay\": true"));
    InstallSdkServiceHooks();
    VantelSDKManager::instance().didFinishLaunchingWithOptions({});
    Purchases::SetUp();
  }
};

TEST_F(PurchasesAtLaunch, FailuresRestoresAndEventsHeldBeforeInit) {
  // Transactions of an earlier run arrive before the scripts are ready.
  St().Update({T("old", TransactionState::Purchased)});
  // Store error 2 is the user's cancel and gives event 1; other errors give event 2 with code and
  // message. The restored one, the unknown state 9 and the purchase without a product give no
  // event.
  St().Update({T("c", TransactionState::Failed, "gem", 2), T("r", TransactionState::Restored),
               T("f", TransactionState::Failed, "gem", 5), T("d", TransactionState::Deferred),
               {"x", "gem", 9, "", 0, ""}, {"np", "", int(TransactionState::Purchased), "", 0, ""}});
  EXPECT_TRUE(Callbacks().empty());
  Run("_vantelsdk.iap_init()");
  // The repeated init shows that held events are delivered once.
  Run("_vantelsdk.iap_init()");
  EXPECT_EQ(Callbacks(), (std::vector<std::string>{
                             "PURCHASE_EVENT|integer:5|s:gem|s:old|s:" + crypt::Base64Encode("receipt-of-old"),
                             "PURCHASE_EVENT|integer:1|s:buy cancelled",
                             "PURCHASE_EVENT|integer:2|integer:5|s:store error 5",
                             "PURCHASE_EVENT|integer:4",
                         }));
  // Failed and restored ones are finished at once; the purchased one without a product waits.
  EXPECT_EQ(St().finished(), (std::vector<std::string>{"c", "r", "f"}));
  // The purchase held from before the scripts existed can be finished like a fresh one.
  EXPECT_EQ(Run("return _vantelsdk.iap_finish_transaction()")[0], script::LuaValue(true));
  EXPECT_EQ(St().finished().back(), "old");
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
