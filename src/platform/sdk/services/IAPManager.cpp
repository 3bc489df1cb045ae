/*
 * Runs in-app purchases between the platform's store and the scripts. The manager observes the
 * store from construction, caches the product list, and holds purchase events back until the
 * scripts report that they are ready. A purchased transaction is kept as current and blocks
 * further purchases until the scripts finish it. mutex_ guards this shared state and is released
 * before each call to the store or the callback queue.
 */
#include "platform/sdk/services/IAPManager.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <set>

#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SharedInstance.h"
#include "platform/sdk/modules/CryptModule.h"

namespace kestrel::platform::sdk {

namespace {

PayloadWriter Texts(std::vector<std::string> texts) {
  return [texts](lua_State* L) {
    for (const std::string& t : texts) lua_pushlstring(L, t.data(), t.size());
    return 1;
  };
}

}  // namespace

IAPManager& IAPManager::manager() { return SharedInstance<IAPManager>::Get(); }
void IAPManager::Reset() { SharedInstance<IAPManager>::Reset(); }

IAPManager::IAPManager() { Store::Get().AddObserver(this); }
// Registered with this object's address, so it has to be removed before the object goes away.
IAPManager::~IAPManager() { Store::Get().RemoveObserver(this); }

void IAPManager::luaInitFinish() {
  std::vector<Held> held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    didLUAFinishInit_ = true;
    // Swapped out under the lock and posted after it, in order of arrival. A repeated call finds
    // the list empty and posts nothing twice.
    held.swap(eventArray_);
  }
  for (Held& h : held) post_lua_callback(kEventType, h.purchaseEvent, std::move(h.callback));
}

void IAPManager::handlePayEvent(int code, PayloadWriter callback) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The test and the append share one lock, so an event cannot slip into the list after
    // luaInitFinish has emptied it and be stranded there.
    if (!didLUAFinishInit_) {
      eventArray_.push_back({code, std::move(callback)});
      return;
    }
  }
  post_lua_callback(kEventType, code, std::move(callback));
}

std::optional<std::map<std::string, StoreProduct>> IAPManager::getProductInfo(
    const std::vector<std::string>& identifiers) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Once products are cached, the whole cache is returned whatever identifiers are asked for.
    // Before that the result is empty, and the caller asks again after the load event.
    if (products_) return products_;
  }
  std::set<std::string> wanted(identifiers.begin(), identifiers.end());
  // With no identifiers, no request is made and no load event follows.
  if (wanted.empty()) return std::nullopt;
  Store::Get().RequestProducts(
      wanted, [this](const std::vector<StoreProduct>& products) { didReceiveProducts(products); },
      [](const std::string& error) {
        // Answered anyway, so the scripts never wait for a request that failed.
        SdkLogError("product request failed: " + error);
        post_lua_callback(kLoadType, 0, [](lua_State* L) {
          lua_pushboolean(L, 0);
          return 1;
        });
      });
  return std::nullopt;
}

void IAPManager::didReceiveProducts(const std::vector<StoreProduct>& products) {
  bool any = !products.empty();
  // An empty result is not cached, so the next getProductInfo sends a new request; the event then
  // carries false.
  if (any) {
    std::map<std::string, StoreProduct> byId;
    for (const StoreProduct& p : products) byId[p.identifier] = p;
    std::lock_guard<std::mutex> lock(mutex_);
    products_ = std::move(byId);
  }
  post_lua_callback(kLoadType, 0, [any](lua_State* L) {
    lua_pushboolean(L, any);
    return 1;
  });
}

// Returns 0 when a purchase can start, 1 without products, 2 when the store refuses payments and 3
// while a transaction is unfinished. The first that applies wins, so 1 hides the others.
int IAPManager::canMakePurchases() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!products_ || products_->empty()) return 1;
  }
  if (!Store::Get().CanMakePayments()) return 2;
  std::lock_guard<std::mutex> lock(mutex_);
  return currentTransaction_ ? 3 : 0;
}

bool IAPManager::purchaseProduct(const std::string& productIdentifier) {
  int code = canMakePurchases();
  if (code != 0) {
    SdkLog("Purchases are disabled in your device " + std::to_string(code));
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The dereference relies on the 0 above, which implies a loaded list; products_ is replaced
    // but not cleared afterwards.
    if (!products_->count(productIdentifier)) return false;
  }
  // True means only that the payment was queued; its outcome arrives later through
  // updatedTransactions.
  Store::Get().AddPayment(productIdentifier, 1);
  return true;
}

bool IAPManager::finishtransaction() {
  std::optional<StoreTransaction> t;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taking the transaction out under the lock keeps two calls from finishing it twice, and lets
    // canMakePurchases return 0 again.
    t.swap(currentTransaction_);
  }
  if (!t) return false;
  SdkLog("finish transaction");
  Store::Get().FinishTransaction(t->identifier);
  return true;
}

// Turns store states into event codes: purchasing 3, deferred 4, purchased 5, cancelled 1, other
// failures 2. Restored transactions are finished without an event.
void IAPManager::updatedTransactions(const std::vector<StoreTransaction>& transactions) {
  for (const StoreTransaction& t : transactions) {
    switch (static_cast<TransactionState>(t.state)) {
      case TransactionState::Purchasing:
        handlePayEvent(3, [](lua_State*) { return 1; });
        break;
      case TransactionState::Purchased:
        SdkLog("transaction purchased: " + t.identifier);
        completeTransaction(t);
        return;  // the rest of this update waits for the next one
      case TransactionState::Failed:
        failedTransaction(t);
        break;
      case TransactionState::Restored:
        Store::Get().FinishTransaction(t.identifier);
        break;
      case TransactionState::Deferred:
        handlePayEvent(4, [](lua_State*) { return 1; });
        break;
      default:
        break;
    }
  }
}

void IAPManager::completeTransaction(const StoreTransaction& t) {
  if (t.productIdentifier.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored before the event goes out, so a script that finishes the purchase in its handler
    // finds it. The store is not told of completion here; that waits for finishtransaction.
    currentTransaction_ = t;
  }
  // The receipt is raw bytes, so it travels as Base64 text.
  handlePayEvent(5, Texts({t.productIdentifier, t.identifier, crypt::Base64Encode(t.receipt)}));
}

void IAPManager::failedTransaction(const StoreTransaction& t) {
  // Code 2 is the user's own cancellation, reported as event 1 and not logged as an error.
  if (t.errorCode == 2) {
    handlePayEvent(1, Texts({"buy cancelled"}));
  } else {
    SdkLogError("transaction failed: " + t.errorDescription);
    int code = t.errorCode;
    std::string text = t.errorDescription;
    handlePayEvent(2, [code, text](lua_State* L) {
      lua_pushinteger(L, code);
      lua_pushlstring(L, text.data(), text.size());
      return 1;
    });
  }
  // Failures of both kinds are finished at once, since the scripts have nothing to deliver for
  // them.
  Store::Get().FinishTransaction(t.identifier);
}

std::string IAPManager::FormatPrice(const StoreProduct& product) {
  struct Currency {
    const char* code;
    const char* symbol;
    int decimals;
  };
  static constexpr Currency kCurrencies[] = {{"USD", "$", 2}, {"EUR", "€", 2}, {"GBP", "£", 2},
                                             {"JPY", "¥", 0}, {"CNY", "¥", 2}, {"KRW", "₩", 0}};
  // Defaults for a currency outside the table: its code, a space and two decimals, so CHF 5
  // becomes "CHF 5.00". Listed ones use their symbol and decimals: USD 0.99 gives "$0.99" and JPY
  // 120 gives "¥120".
  std::string symbol = product.currencyCode + " ";
  int decimals = 2;
  for (const Currency& c : kCurrencies) {
    if (product.currencyCode == c.code) {
      symbol = c.symbol;
      decimals = c.decimals;
    }
  }
  char digits[64];
  // Infinity and NaN are printed as zero, and snprintf cuts a very long number at the buffer's
  // end.
  std::snprintf(digits, sizeof digits, "%.*f", decimals, std::isfinite(product.price) ? product.price : 0.0);
  return symbol + digits;
}

// --- script functions ------------------------------------------------------------

namespace {

int IapInit(lua_State*) {
  IAPManager::manager().luaInitFinish();
  return 0;
}

int IapProductInfos(lua_State* L) {
  // Checked before the vector exists, because a Lua error can jump past C++ destructors.
  luaL_checktype(L, 1, LUA_TTABLE);
  std::vector<std::string> ids;
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    // Only real strings are taken; numbers and other values in the table are skipped.
    if (lua_type(L, -1) == LUA_TSTRING) ids.emplace_back(lua_tostring(L, -1));
    // Drops the value but leaves the key, which lua_next needs to continue.
    lua_pop(L, 1);
  }
  auto products = IAPManager::manager().getProductInfo(ids);
  // nil tells the script that the list is not loaded yet.
  if (!products) {
    lua_pushnil(L);
    return 1;
  }
  lua_createtable(L, 0, static_cast<int>(products->size()));
  for (const auto& [id, p] : *products) {
    lua_createtable(L, 0, 3);
    lua_pushlstring(L, p.localizedTitle.data(), p.localizedTitle.size());
    lua_setfield(L, -2, "name");
    std::string price = IAPManager::FormatPrice(p);
    lua_pushlstring(L, price.data(), price.size());
    lua_setfield(L, -2, "priceStr");
    lua_pushnumber(L, p.price);
    lua_setfield(L, -2, "price");
    // The product's table is on top and the result table below it, hence -2; this stores it under
    // the product id.
    lua_setfield(L, -2, id.c_str());
  }
  return 1;
}

int IapPurchaseProduct(lua_State* L) {
  lua_pushboolean(L, IAPManager::manager().purchaseProduct(sdkarg::Text(L, 1).value_or("")));
  return 1;
}

int IapCanBuyProduct(lua_State* L) {
  int code = IAPManager::manager().canMakePurchases();
  if (code == 0) {
    lua_pushboolean(L, 1);
    return 1;
  }
  // A refusal returns two values, false and the reason code, while success returns just true.
  lua_pushboolean(L, 0);
  lua_pushinteger(L, code);
  return 2;
}

int IapFinishTransaction(lua_State* L) {
  lua_pushboolean(L, IAPManager::manager().finishtransaction());
  return 1;
}

}  // namespace

// Until a script calls iap_init, purchase events stay in the manager's held list.
std::vector<SdkFunctionRow> PurchaseSdkFunctions() {
  return {
      {"iap_init", &NativeRow<IapInit>},
      {"iap_product_infos", &NativeRow<IapProductInfos>},
      {"iap_purchase_product", &NativeRow<IapPurchaseProduct>},
      {"iap_can_buy_product", &NativeRow<IapCanBuyProduct>},
      {"iap_finish_transaction", &NativeRow<IapFinishTransaction>},
  };
}

}  // namespace kestrel::platform::sdk
