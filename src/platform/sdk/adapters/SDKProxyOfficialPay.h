#pragma once
// The official payment adapter ("OFFICIALPAY"): configures and initialises
// the publisher's payment kit at the player's first login, tells it of later
// logins and logouts, loads products and starts a payment for each
// `trisdk_pay`, reporting the outcome through the hub (0 success, 1 failure,
// 2 cancelled by the user).

#include <atomic>
#include <string>

#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

inline constexpr const char* kOfficialPayVersion = "3.1.0";
inline constexpr const char* kOfficialPayBanner = "SDK_VER:OFFICIALPAY=3.1.0";

class SDKProxyOfficialPay final : public SDKProxyBase {
 public:
  static constexpr const char* kClassName = "SDKProxyOfficialPay";
  static constexpr const char* kName = "OFFICIALPAY";

  void initSDK(TriSDKDelegate* delegate) override;
  std::string getSdkName() override { return kName; }
  bool didFinishLaunchingWithOptions(const LaunchOptions& options) override;
  void cast(const std::string& type, const Bytes& params, const Bytes& chunk) override;
  void pay(const std::string& orderId, const Bytes& params) override;

  /// The process-wide initialised flag (tests).
  static void Reset();
};

}  // namespace kestrel::platform::sdk
