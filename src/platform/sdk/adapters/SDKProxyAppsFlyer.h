#pragma once
// The install-attribution adapter ("APPSFLYER"): configures the tracker from
// its configuration entry, reports every activation as an app launch, passes
// links and the push token on, forwards the scripts' events and builds
// invitation links. The tracker's attribution results are not used.

#include <string>

#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

inline constexpr const char* kAppsFlyerVersion = "1.0.0";
inline constexpr const char* kAppsFlyerBanner = "SDK_VER:APPSFLYER=1.0.0";

class SDKProxyAppsFlyer final : public SDKProxyBase {
 public:
  static constexpr const char* kClassName = "SDKProxyAppsFlyer";
  static constexpr const char* kName = "APPSFLYER";

  void initSDK(TriSDKDelegate* delegate) override;
  std::string getSdkName() override { return kName; }
  bool didFinishLaunchingWithOptions(const LaunchOptions&) override { return true; }
  void applicationDidBecomeActive() override;
  bool Provides(ProxyOptional op) const override { return op == ProxyOptional::ContinueUserActivity; }
  bool continueUserActivity(const UserActivity& activity, RestorationHandler handler) override;
  bool openURLWithOptions(const std::string& url, const LaunchOptions& options) override;
  bool openURLSourceApplication(const std::string& url, const std::string& sourceApplication,
                                const std::string& annotation) override;
  void didRegisterForRemoteNotificationsWithDeviceToken(const Bytes& token) override;
  void cast(const std::string& type, const Bytes& params, const Bytes& chunk) override;
  void async_call(int32_t cid, const std::string& type, const Bytes& params, const Bytes& chunk) override;

 private:
  void Reply(int32_t cid, bool success, const std::string& bodyJson);
};

}  // namespace kestrel::platform::sdk
