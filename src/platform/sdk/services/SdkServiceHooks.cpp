#include "platform/sdk/services/SdkServiceHooks.h"

#include "platform/sdk/core/VantelSDKManager.h"
#include "platform/sdk/services/NotificationManager.h"

namespace kestrel::platform::sdk {

void InstallSdkServiceHooks() { VantelSDKManager::SetLocalNotificationService(MakeLocalNotificationService()); }

}  // namespace kestrel::platform::sdk
