#pragma once
// Store purchases for the scripts: product information (loaded once per
// process), payments, and every transaction change as a "PURCHASE_EVENT"
// callback (1 cancelled, 2 failed, 3 purchasing, 4 deferred, 5 purchased
// with the transaction's receipt as Base64). The purchased transaction the
// scripts were told of stays unfinished until they finish it. Events before
// `iap_init` are held and posted then, in order. Made at launch when the SDK
// configuration says "use_vantelsdk_pay", so an earlier run's transactions
// are seen from the start.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Store.h"
#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkScriptModule.h"

namespace kestrel::platform::sdk {

template <class T>
class SharedInstance;

class IAPManager final : public IStoreObserver {
 public:
  static constexpr const char* kEventType = "PURCHASE_EVENT";
  static constexpr const char* kLoadType = "LOAD_PRODUCT";

  static IAPManager& manager();
  /// Drops the shared instance (tests).
  static void Reset();
  ~IAPManager() override;

  void luaInitFinish();
  /// The loaded products; nothing (and a request for `identifiers`) before the first answer.
  std::optional<std::map<std::string, StoreProduct>> getProductInfo(const std::vector<std::string>& identifiers);
  /// 0 may buy, 1 no products, 2 payments not allowed, 3 a purchase waits to be finished.
  int canMakePurchases();
  bool purchaseProduct(const std::string& productIdentifier);
  bool finishtransaction();
  void handlePayEvent(int code, PayloadWriter callback);

  void updatedTransactions(const std::vector<StoreTransaction>& transactions) override;
  void didReceiveProducts(const std::vector<StoreProduct>& products);

  /// "$0.99": the price in the currency style of its locale.
  static std::string FormatPrice(const StoreProduct& product);

 private:
  template <class>
  friend class SharedInstance;
  IAPManager();
  void completeTransaction(const StoreTransaction& t);
  void failedTransaction(const StoreTransaction& t);

  struct Held {
    int purchaseEvent;
    PayloadWriter callback;
  };
  // The store answers on its own threads while the scripts call in.
  std::mutex mutex_;
  std::optional<std::map<std::string, StoreProduct>> products_;
  std::optional<StoreTransaction> currentTransaction_;
  std::vector<Held> eventArray_;
  bool didLUAFinishInit_ = false;
};

std::vector<SdkFunctionRow> PurchaseSdkFunctions();

}  // namespace kestrel::platform::sdk
