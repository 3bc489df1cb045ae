#include "platform/sdk/services/SdkServiceHooks.h"

#include "platform/sdk/core/VantelSDKManager.h"
#include "platform/sdk/services/Browser.h"
#include "platform/sdk/services/IAPManager.h"
#include "platform/sdk/services/NotificationManager.h"

namespace kestrel::platform::sdk {

void InstallSdkServiceHooks() {
  // Made at launch, so transactions an earlier run left unfinished are seen from the start.
  VantelSDKManager::SetPurchaseServiceStarter([] { IAPManager::manager(); });
  VantelSDKManager::SetLocalNotificationService(MakeLocalNotificationService());
  VantelSDKManager::SetBrowserOrientationSource([]() -> std::optional<uint64_t> {
    if (!BrowserOpener::isOpened()) return std::nullopt;
    return BrowserOpener::browserUIInterfaceOrientationMask();
  });
}

}  // namespace kestrel::platform::sdk
