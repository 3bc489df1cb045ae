// The classes the SDK layer registers by name. Each adapter adds its factory
// and version marker here.
#include <memory>

#include "platform/sdk/adapters/SDKProxyAgora.h"
#include "platform/sdk/adapters/SDKProxyAppsFlyer.h"
#include "platform/sdk/adapters/SDKProxyBizData.h"
#include "platform/sdk/adapters/SDKProxyCrashKit.h"
#include "platform/sdk/adapters/SDKProxyFacebook.h"
#include "platform/sdk/adapters/SDKProxyFirebase.h"
#include "platform/sdk/adapters/SDKProxyGoogle.h"
#include "platform/sdk/adapters/SDKProxyGoogleAds.h"
#include "platform/sdk/adapters/SDKProxyHelpshift.h"
#include "platform/sdk/adapters/SDKProxyOfficialPay.h"
#include "platform/sdk/core/SdkClasses.h"
#include "platform/sdk/core/SdkVersions.h"

namespace kestrel::platform::sdk {

void RegisterBuiltinSdkClasses() {
  SdkClasses::RegisterVersion("VANTELSDK_BASE", kBaseVersion);
  SdkClasses::RegisterVersion("VANTELSDK", kModuleVersion);
  SdkClasses::RegisterFactory(SDKProxyGoogle::kClassName, [] { return std::make_unique<SDKProxyGoogle>(); });
  SdkClasses::RegisterVersion(SDKProxyGoogle::kName, kGoogleVersion);
  SdkClasses::RegisterFactory(SDKProxyFacebook::kClassName, [] { return std::make_unique<SDKProxyFacebook>(); });
  SdkClasses::RegisterVersion(SDKProxyFacebook::kName, kFacebookVersion);
  SdkClasses::RegisterFactory(SDKProxyAppsFlyer::kClassName, [] { return std::make_unique<SDKProxyAppsFlyer>(); });
  SdkClasses::RegisterVersion(SDKProxyAppsFlyer::kName, kAppsFlyerVersion);
  SdkClasses::RegisterFactory(SDKProxyHelpshift::kClassName, [] { return std::make_unique<SDKProxyHelpshift>(); });
  SdkClasses::RegisterVersion(SDKProxyHelpshift::kName, kHelpshiftVersion);
  SdkClasses::RegisterFactory(SDKProxyBizData::kClassName, [] { return std::make_unique<SDKProxyBizData>(); });
  SdkClasses::RegisterVersion(SDKProxyBizData::kName, kBizDataVersion);
  SdkClasses::RegisterFactory(SDKProxyOfficialPay::kClassName, [] { return std::make_unique<SDKProxyOfficialPay>(); });
  SdkClasses::RegisterVersion(SDKProxyOfficialPay::kName, kOfficialPayVersion);
  SdkClasses::RegisterFactory(SDKProxyFirebase::kClassName, [] { return std::make_unique<SDKProxyFirebase>(); });
  SdkClasses::RegisterVersion(SDKProxyFirebase::kName, kFirebaseVersion);
  SdkClasses::RegisterFactory(SDKProxyAgora::kClassName, [] { return std::make_unique<SDKProxyAgora>(); });
  SdkClasses::RegisterVersion(SDKProxyAgora::kName, kAgoraVersion);
  SdkClasses::RegisterFactory(SDKProxyGoogleAds::kClassName, [] { return std::make_unique<SDKProxyGoogleAds>(); });
  SdkClasses::RegisterVersion(SDKProxyGoogleAds::kName, kGoogleAdsVersion);
  SdkClasses::RegisterFactory(SDKProxyCrashKit::kClassName, [] { return std::make_unique<SDKProxyCrashKit>(); });
  SdkClasses::RegisterVersion(SDKProxyCrashKit::kName, kCrashKitVersion);
  SdkClasses::RegisterOperation(SDKProxyCrashKit::kClassName, "reportCustomException:",
                                [](const ClassArgs& report) -> std::optional<std::string> {
                                  SDKProxyCrashKit::reportCustomException(report);
                                  return std::nullopt;
                                });
}

}  // namespace kestrel::platform::sdk
