#pragma once
// Whether the game may use the microphone, the camera or notifications; asks
// the user for capture access when they have not decided. Every check gets
// exactly one answer, {"succ": true} or {"succ": false} (an unknown
// permission name too).

#include <functional>
#include <string>
#include <vector>

#include "platform/sdk/core/SdkScriptModule.h"

namespace kestrel::platform::sdk {

class GrantManager {
 public:
  using Result = std::function<void(bool granted)>;
  static void checkPermission(const std::string& name, Result done);
  static void checkMic(Result done);
  static void checkCM(Result done);
  static void checkNotificationEnable(Result done);
};

std::vector<SdkFunctionRow> GrantSdkFunctions();

}  // namespace kestrel::platform::sdk
