#pragma once
// The business-analytics adapter ("BIZDATA"): starts the publisher's data
// kit with the settings the scripts pass, keeps the account and role data up
// to date and forwards events for immediate upload or buffered sending.
// Events reported through uploadEvent before the kit has started wait in a
// process-wide cache and go out, in order, once it starts.

#include <atomic>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

inline constexpr const char* kBizDataVersion = "2.1.1";
inline constexpr const char* kBizDataBanner = "SDK_VER:BIZDATA=2.1.1";

class SDKProxyBizData final : public SDKProxyBase {
 public:
  static constexpr const char* kClassName = "SDKProxyBizData";
  static constexpr const char* kName = "BIZDATA";
  static constexpr const char* kBizSource = "vantelsdk";
  /// The collector address; "{host}" becomes the product id, or "product-region".
  static constexpr const char* kDefaultServerTemplate = "https://{host}.collector.example/log/events";

  void initSDK(TriSDKDelegate* delegate) override;
  std::string getSdkName() override { return kName; }
  void cast(const std::string& type, const Bytes& params, const Bytes& chunk) override;
  void logMessage(const std::string& text) const;

  // Entries for native callers.
  static void initBizDataWithConfig(const nlohmann::json& settings);
  static void initBizDataSDKWithConfig(const nlohmann::json& settings, std::function<void(bool)> completion);
  static void uploadEvent(const std::string& name, const nlohmann::json& data);
  static void uploadCacheEvents();
  static bool started();
  /// Back to not started, no cache, the default template (tests).
  static void Reset();

 private:
  std::atomic<TriSDKDelegate*> delegate_{nullptr};
  bool debug_ = false;
};

}  // namespace kestrel::platform::sdk
