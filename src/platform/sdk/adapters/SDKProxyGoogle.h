#pragma once
// The Google account adapter ("GOOGLE"): configures the sign-in kit with the
// client id of its configuration entry ("meta_data"."client_id"), signs in
// and out, answers the current user and passes returning URLs to the kit.
// The profile and the token never reach the log.

#include <atomic>
#include <optional>

#include "platform/GoogleSignIn.h"
#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

inline constexpr const char* kGoogleVersion = "1.0.0";
inline constexpr const char* kGoogleBanner = "SDK_VER:GOOGLE=1.0.0";

class SDKProxyGoogle final : public SDKProxyBase {
 public:
  static constexpr const char* kClassName = "SDKProxyGoogle";
  static constexpr const char* kName = "GOOGLE";

  void initSDK(TriSDKDelegate* delegate) override;
  std::string getSdkName() override { return kName; }
  void login(const Bytes& params) override;
  void logout(const Bytes& params) override;
  Bytes sync_call(const std::string& type, const Bytes& params, const Bytes& chunk) override;
  bool handleOpenURL(const std::string& url) override;
  bool openURLWithOptions(const std::string& url, const LaunchOptions& options) override;
  bool openURLSourceApplication(const std::string& url, const std::string& sourceApplication,
                                const std::string& annotation) override;

  /// The login result object of a user, as compact JSON text when `pretty` is false.
  static std::string googleUserToDict(const GoogleUser& user, bool pretty);
  void didSignInForUser(const std::optional<GoogleUser>& user, const std::optional<GoogleError>& error);
  void didDisconnectWithUser();

 private:
  std::atomic<TriSDKDelegate*> delegate_{nullptr};
};

}  // namespace kestrel::platform::sdk
