#pragma once
// The rewarded-ads adapter ("GOOGLEADS"): "ADS_LOAD" hands a request (ad
// slot, ad unit, order id) to the ad provider and replies to its call id
// with the outcome; "ADS_STATUS" answers a slot's status. The order id is
// the reward's custom text for the ad network's server-side verification.
//
// Runs on the main thread with the provider; no locks.

#include <map>
#include <memory>
#include <string>

#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

inline constexpr const char* kGoogleAdsVersion = "1.0.4";
inline constexpr const char* kGoogleAdsBanner = "SDK_VER:GOOGLEADS=1.0.4";

class SDKProxyGoogleAds final : public SDKProxyBase {
 public:
  static constexpr const char* kClassName = "SDKProxyGoogleAds";
  static constexpr const char* kName = "GOOGLEADS";

  SDKProxyGoogleAds();
  ~SDKProxyGoogleAds() override;

  void initSDK(TriSDKDelegate* delegate) override;
  std::string getSdkName() override { return kName; }
  void async_call(int32_t cid, const std::string& type, const Bytes& params, const Bytes& chunk) override;
  Bytes sync_call(const std::string& type, const Bytes& params, const Bytes& chunk) override;

  /// Requests whose outcome is still to be told.
  size_t pendingRequests() const;

 private:
  class Outcomes;
  std::shared_ptr<Outcomes> outcomes_;  ///< the provider's records hold it weakly
  std::string appId_;
};

}  // namespace kestrel::platform::sdk
