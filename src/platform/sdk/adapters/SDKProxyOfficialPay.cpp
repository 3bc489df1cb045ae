/*
 * Puts off the payment kit's setup until the first CAST_PLAYER_LOGIN, whose parameters supply part
 * of the configuration. didFinishLaunchingWithOptions creates the shared kit, the first login runs
 * InitialiseKit, and its callback logs the user in; later logins go straight to UserLogin. The
 * flag that separates the two cases belongs to the process, not to the object, so a second adapter
 * does not initialise again. pay gives the kit callbacks that add the order id to the outcome and
 * report it to the hub.
 */
#include "platform/sdk/adapters/SDKProxyOfficialPay.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/Device.h"
#include "platform/PaymentKit.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/VantelSDKContext.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {

std::atomic<bool>& Initialised() {
  static std::atomic<bool> flag{false};
  return flag;
}

// Makes an empty text count as absent, so that a fallback can apply: a pay_game_id of "" in the
// request leads to the one in the configuration.
std::optional<std::string> NonEmpty(std::optional<std::string> v) {
  if (v && v->empty()) return std::nullopt;
  return v;
}

// Takes numbers and numeric text: 2.9 is cut to 2 and "3" gives 3. Text such as "abc", or a number
// too large for stoll, throws and ends as nullopt, so the caller's fallback applies.
std::optional<int64_t> Integer(const json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return std::nullopt;
  if (it->is_number_integer() || it->is_number_unsigned()) return it->get<int64_t>();
  if (it->is_number_float()) return static_cast<int64_t>(it->get<double>());
  if (it->is_string()) {
    try {
      return std::stoll(it->get<std::string>());
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

/// A user id as text: a text as it is, any other value as its JSON text.
std::string IdText(const json& o) {
  if (!o.contains("user_id")) return "";
  const json& v = o["user_id"];
  return v.is_string() ? v.get<std::string>() : v.dump();
}

void InitialiseKit(const json& p) {
  json meta = VantelSDKContext::metaDataForClass(SDKProxyOfficialPay::kClassName);
  std::optional<std::string> appId = NonEmpty(TextField(p, "pay_game_id"));
  if (!appId) appId = NonEmpty(TextField(meta, "pay_game_id"));
  if (!appId) {
    SdkLogError("[OfficialPay]ERROR:OfficialPay: set pay_game_id in sdkconfig.json");
    return;
  }
  DeviceFacts facts = Device::Get().Facts();
  PaymentKitConfig c;
  c.appId = *appId;
  c.environmentId = TextField(p, "product_id");
  c.advertisingId = facts.advertisingId.value_or("");
  c.vendorId = facts.vendorId;
  c.groupDeviceId = VantelSDKContext::sharedInstance().groupDeviceId().value_or("");
  c.businessId = "GAME";
  c.keyFilePath = NonEmpty(TextField(meta, "key_file_path"));
  c.language = NonEmpty(TextField(p, "language"));
  c.notifyUrl = NonEmpty(TextField(p, "notify_url"));
  if (p.contains("is_close_loading_ui")) {
    const json& v = p["is_close_loading_ui"];
    // A number is true unless it is 0; a text is false whatever it says, even "1".
    c.closeLoadingUi = v.is_boolean() ? v.get<bool>() : (v.is_number() && v.get<double>() != 0);
  }
  c.countryId = NonEmpty(TextField(p, "country_id"));
  if (!c.countryId) c.countryId = NonEmpty(TextField(meta, "country_id"));
  std::optional<int64_t> locale = Integer(p, "locale");
  if (!locale) locale = Integer(meta, "locale");
  // The request comes first, then the configuration, then 2.
  c.locale = static_cast<int>(locale.value_or(2));
  std::optional<int64_t> orientation = Integer(p, "orientation");
  if (!orientation) orientation = Integer(meta, "orientation");
  // Orientation has no default here: with neither source, the field keeps the value
  // PaymentKitConfig gives it.
  if (orientation) c.orientation = static_cast<int>(*orientation);
  if (p.contains("user_id")) c.userId = IdText(p);
  if (p.contains("player_info")) c.userInfoJson = p["player_info"].dump();
  IPaymentKit& kit = PaymentKit::Get();
  kit.SetLogReceiver(true);
  // Without player_info the user carries the text "null", which is still valid JSON. The notify
  // URL is left out because the configuration above already holds it.
  PaymentUser user{IdText(p), p.contains("player_info") ? p["player_info"].dump() : "null", std::nullopt};
  // The user is captured by value, since the callback may run after this function has returned.
  kit.Initialize(c, [user](bool ok) {
    if (!ok) {
      SdkLogError("[OfficialPay] payment kit initialisation failed");
      return;
    }
    PaymentKit::Get().UserLogin(user);
  });
}

}  // namespace

void SDKProxyOfficialPay::Reset() { Initialised().store(false); }

void SDKProxyOfficialPay::initSDK(TriSDKDelegate* delegate) {
  SDKProxyBase::initSDK(delegate);
  // Code 0 tells that the adapter is ready; the kit itself is not initialised until a player logs
  // in.
  if (delegate) delegate->initDelegate(kName, 0, std::nullopt);
}

bool SDKProxyOfficialPay::didFinishLaunchingWithOptions(const LaunchOptions&) {
  PaymentKit::Get().CreateShared();
  return false;
}

void SDKProxyOfficialPay::cast(const std::string& type, const Bytes& params, const Bytes&) {
  std::string error;
  std::optional<json> parsed = ParseJson(params, &error);
  if (!parsed) {
    SdkLogError("param error:" + error);
    return;
  }
  // Text that is not JSON has stopped the cast above, while valid JSON of another kind, such as
  // [1], goes on as an empty object.
  json p = parsed->is_object() ? *parsed : json::object();
  IPaymentKit& kit = PaymentKit::Get();
  if (type == "CAST_PLAYER_LOGIN") {
    // exchange sets the flag and reads its old value in one step, so of two simultaneous first
    // logins just one initialises the kit.
    if (!Initialised().exchange(true)) {
      InitialiseKit(p);
      return;
    }
    PaymentUser user{IdText(p), p.contains("player_info") ? p["player_info"].dump() : "null", TextField(p, "notify_url")};
    kit.UserLogin(user);
  } else if (type == "CAST_USER_LOGOUT") {
    kit.UserLogout();
  } else if (type == "CAST_REQUEST_PRODUCTS") {
    std::vector<std::string> ids;
    // The product ids are the keys and the values are ignored: {"p1": {}, "p2": 1} asks for p1 and
    // p2.
    for (const auto& [key, value] : p.items()) ids.push_back(key);
    kit.LoadProducts(ids, [](bool ok) { SdkLog(ok ? "load products succeeded" : "load products failed"); });
  }
}

void SDKProxyOfficialPay::pay(const std::string& orderId, const Bytes& params) {
  json p = ParseOptions(params);
  std::string productId = TextField(p, "product_id").value_or("");
  PurchaseInfo info;
  info.orderId = orderId;
  if (p.contains("ext_info") && p["ext_info"].is_object()) {
    const json& ext = p["ext_info"];
    // Kept as JSON text, so the number 5 becomes 5 while the text "5" keeps its quotes.
    if (ext.contains("order_amt")) info.amountJson = ext["order_amt"].dump();
    info.currency = TextField(ext, "currency");
    info.productName = TextField(ext, "prd_name");
    info.attachInfo = TextField(ext, "attach_info");
  }
  // The callbacks hold the address of the member, not the hub itself, so they report to the hub
  // that is set when the payment ends. This adapter has to outlive the purchase for that.
  std::atomic<TriSDKDelegate*>* hub = &triSDKDelegate;
  PaymentKit::Get().Purchase(
      productId, info,
      [orderId](uint64_t state) { SdkLog("order[" + orderId + "] state:" + std::to_string(state)); },
      [hub, orderId](const std::string& resultJson) {
        json result = ParseOptions(resultJson);
        // Replaces an order_id in the kit's result with the one given to pay.
        result["order_id"] = orderId;
        if (TriSDKDelegate* d = hub->load()) d->paymentDelegate(kName, 0, result.dump());
      },
      [hub, orderId](const PaymentError& e) {
        // Code and domain must both match, because the same number in another domain is a
        // different error.
        bool cancelled = e.code == IPaymentKit::kCancelledCode && e.domain == IPaymentKit::kErrorDomain;
        json data = {{"code", e.code}, {"msg", e.description}, {"error_type", e.domain},
                     {"order_id", orderId}, {"order_state", e.orderState}};
        if (TriSDKDelegate* d = hub->load()) d->paymentDelegate(kName, cancelled ? 2 : 1, data.dump());
      });
}

}  // namespace kestrel::platform::sdk
