#pragma once
// The crash-report adapter ("CRASH_SDK"): starts the publisher's crash kit at
// launch, lets the scripts add header fields to its reports, and turns game
// code and script errors into the kit's custom logs (the native exception
// entry calls reportCustomException directly). It answers no calls.

#include <atomic>
#include <map>
#include <string>

#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

inline constexpr const char* kCrashKitVersion = "2.0.4";
inline constexpr const char* kCrashKitBanner = "SDK_VER:CRASH_SDK=2.0.4";

class SDKProxyCrashKit final : public SDKProxyBase {
 public:
  static constexpr const char* kClassName = "SDKProxyCrashKit";
  static constexpr const char* kName = "CRASH_SDK";
  static constexpr const char* kSeparator =
      "--- --- --- --- --- --- --- --- --- --- --- --- --- --- --- ---";

  void initSDK(TriSDKDelegate* delegate) override;
  std::string getSdkName() override { return kName; }
  bool didFinishLaunchingWithOptions(const LaunchOptions& options) override;
  void cast(const std::string& type, const Bytes& params, const Bytes& chunk) override;

  /// One custom log from a report ("logType" "csharp" or "lua", "logLevel",
  /// "errMsg", "stackTrace", "stackHash", "extra").
  static void reportCustomException(const std::map<std::string, std::string>& report);
  /// The report's detail text: back traces, then the message and extra sections.
  static std::string DetailText(const std::map<std::string, std::string>& report);

 private:
  std::atomic<TriSDKDelegate*> delegate_{nullptr};
};

}  // namespace kestrel::platform::sdk
