#pragma once
// The customer-support adapter ("HELPSHIFT"): installs the support service
// from its configuration entry, logs the player in and out of it and opens
// the FAQ screen filtered by tags, with metadata and issue fields.

#include <string>

#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

inline constexpr const char* kHelpshiftVersion = "1.0.1";
inline constexpr const char* kHelpshiftBanner = "SDK_VER:HELPSHIFT=1.0.1";

class SDKProxyHelpshift final : public SDKProxyBase {
 public:
  static constexpr const char* kClassName = "SDKProxyHelpshift";
  static constexpr const char* kName = "HELPSHIFT";

  void initSDK(TriSDKDelegate* delegate) override;
  std::string getSdkName() override { return kName; }
  void cast(const std::string& type, const Bytes& params, const Bytes& chunk) override;
};

}  // namespace kestrel::platform::sdk
