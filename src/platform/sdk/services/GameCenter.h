#pragma once
// Game-service sign-in for the scripts: `gamecenter_enable` installs the
// platform's authentication handler once; every outcome comes back as
// "GAMECENTER_EVENT" whose callback id is the outcome code:
//   0 identity data (a table), 1 an error although authenticated,
//   2 sign-in failed, 3 signed out without a screen, 4 no identity data.

#include <vector>

#include "platform/sdk/core/SdkScriptModule.h"

namespace kestrel::platform {
class ViewController;
}

namespace kestrel::platform::sdk {

class GameCenter {
 public:
  static void enable(ViewController* controller);
  /// Asks for the identity data and posts outcome 0 or 4.
  static void callbackLoginSucces();
  static bool enabled();
  /// Back to not enabled (tests).
  static void Reset();
};

std::vector<SdkFunctionRow> GameCenterSdkFunctions();

}  // namespace kestrel::platform::sdk
