/*
 * Takes a rewarded-ad request from the call to its reply. async_call turns the ADS_LOAD parameters
 * into a record, files it by order id in the table of Outcomes and hands it to the provider. The
 * outcome comes back to Outcomes, which replies to the stored call id and removes the entry.
 * initSDK has to come first, as it sets the hub that carries the replies and the app id that goes
 * into each record.
 */
#include "platform/sdk/adapters/SDKProxyGoogleAds.h"

#include <nlohmann/json.hpp>

#include "platform/Device.h"
#include "platform/sdk/adapters/GoogleAdProvider.h"
#include "platform/sdk/core/SdkBundle.h"
#include "platform/sdk/core/SdkJson.h"
#include "platform/sdk/core/VantelSDKContext.h"

namespace kestrel::platform::sdk {

using nlohmann::json;

namespace {
void AdsLog(const std::string& line) { SdkLog("SDKProxyGoogleAds: " + line); }
}  // namespace

// The adapter's side of the outcome callbacks: replies to the request's call
// id. A request is answered while it waits in the table; once an error was
// told it is gone, so a later error of the same request (the load failing
// after "not ready") only updates the provider.
class SDKProxyGoogleAds::Outcomes final : public AdOutcomeDelegate {
 public:
  // Completion (3) and closing (4) both go out with code 0, so the receiver has to read the status
  // in the body to tell them apart.
  void adCompleted(const AdRequestInfo& info) override {
    Reply(info.cbid, 0, json{{"status", 3}});
    Forget(info);
  }
  void adClose(const AdRequestInfo& info) override {
    Reply(info.cbid, 0, json{{"status", 4}});
    Forget(info);
  }
  void adErr(const AdRequestInfo& info, int64_t code, const std::string& msg) override {
    auto it = adPropertiesMapping.find(info.orderId);
    // The address check tells this request from a newer one under the same order id: if B has
    // replaced A under "o1", a late error of A finds B's record and is ignored, and B stays
    // pending.
    if (it == adPropertiesMapping.end() || it->second->adInfo.get() != &info) return;
    // Replies before the erase, since dropping the record may free the object that info refers to.
    Reply(info.cbid, -1, json{{"err_code", code}, {"err_msg", msg}});
    adPropertiesMapping.erase(it);
  }

  void Reply(int32_t cid, int code, const json& body) {
    AdsLog("google luaCallback");
    if (hub) hub->luaCallback(kName, cid, PrettyJson(json{{"code", code}, {"body", body}}), std::nullopt);
  }

  TriSDKDelegate* hub = nullptr;
  std::map<std::string, std::shared_ptr<AdRequestRecord>> adPropertiesMapping;

 private:
  void Forget(const AdRequestInfo& info) {
    auto it = adPropertiesMapping.find(info.orderId);
    if (it != adPropertiesMapping.end() && it->second->adInfo.get() == &info) adPropertiesMapping.erase(it);
  }
};

SDKProxyGoogleAds::SDKProxyGoogleAds() : outcomes_(std::make_shared<Outcomes>()) {}
SDKProxyGoogleAds::~SDKProxyGoogleAds() = default;

void SDKProxyGoogleAds::initSDK(TriSDKDelegate* delegate) {
  AdsLog("init google ads proxy");
  triSDKDelegate.store(delegate);
  outcomes_->hub = delegate;
  // Requests from before a repeated init are forgotten here, so their late errors find no entry
  // and get no reply.
  outcomes_->adPropertiesMapping.clear();
  GoogleAdProvider::instance()->initWithArgs(VantelSDKContext::metaDataForClass(kClassName), nullptr);
  DeviceFacts facts = Device::Get().Facts();
  auto it = facts.bundleInfo.find("GADApplicationIdentifier");
  appId_ = it == facts.bundleInfo.end() ? "" : it->second;
  if (delegate) delegate->initDelegate(kName, 0, std::nullopt);
}

size_t SDKProxyGoogleAds::pendingRequests() const { return outcomes_->adPropertiesMapping.size(); }

void SDKProxyGoogleAds::async_call(int32_t cid, const std::string& type, const Bytes& params, const Bytes&) {
  AdsLog("google async_call");
  if (type != "ADS_LOAD") return;
  json p = ParseOptions(params);
  // A request for another service ends here without a reply to its call id.
  if (TextField(p, "service").value_or("") != "google") return;
  auto info = std::make_shared<AdRequestInfo>();
  info->cbid = cid;
  info->adId = TextField(p, "id").value_or("");
  info->adService = "google";
  info->orderId = TextField(p, "order_id").value_or("");
  if (auto extra = p.find("service_extra"); extra != p.end()) info->adUnitId = TextField(*extra, "unit_id").value_or("");
  if (info->orderId.empty()) {
    // The table is keyed by the order id, and the network needs it for the reward.
    SdkLogError("SDKProxyGoogleAds: ADS_LOAD without order_id");
    outcomes_->Reply(cid, -1, json{{"err_code", kAdLoadFailed}, {"err_msg", kAdLoadFailedText}});
    return;
  }
  TriSDKDelegate* hub = triSDKDelegate.load();
  auto record = std::make_shared<GoogleAdRequestRecord>(hub ? hub->getUIViewController() : nullptr, appId_, info);
  record->delegate = outcomes_;
  // Filed before showAdWith, so that an error raised during that call already finds its entry. An
  // order id already in use has its older record replaced.
  outcomes_->adPropertiesMapping[info->orderId] = record;
  GoogleAdProvider::instance()->showAdWith(record);
}

Bytes SDKProxyGoogleAds::sync_call(const std::string& type, const Bytes& params, const Bytes&) {
  AdsLog("google sync_call");
  if (type != "ADS_STATUS") return {};
  std::optional<std::string> id = TextField(ParseOptions(params), "id");
  // A missing or empty id is not passed to the provider; it is answered with kAdBadState.
  int status = id && !id->empty() ? GoogleAdProvider::instance()->getAdStatusWith(id) : kAdBadState;
  return PrettyJson(json{{"code", status}, {"msg", AdStatusText(status)}});
}

}  // namespace kestrel::platform::sdk
