#pragma once
// Device information: identifiers, network reachability, model name, boot
// and install times, and the device-information functions of the script
// module. Only the install time (user defaults "vantelsdk_install_time") and
// the persistent device id (keychain "vantelsdk_deviceid_idfa") are stored.
// Device identifiers and carrier codes never reach the log.
//
// Network status codes: 0 not reachable, 1 reachable without the cellular
// network, 2 reachable through the cellular network.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/core/SdkScriptModule.h"

namespace kestrel::platform::sdk {

class Sysinfo {
 public:
  static constexpr const char* kInstallTimeKey = "vantelsdk_install_time";
  static constexpr const char* kDeviceIdKey = "vantelsdk_deviceid_idfa";

  static std::optional<std::string> getIDFA();
  static void openUrl(const std::string& url);
  /// The probe's status; 0 when its flags cannot be read.
  static int getNetwork();
  static int networkStatusForFlags(uint32_t flags);
  static std::string getMachine();
  /// The model name of a machine identifier (the identifier itself when no row names it).
  static std::string getiPhoneType();
  static std::string ModelName(const std::string& machine);
  static std::string getiPhoneTypeWithCache();
  static std::string getBootTime();
  static std::string getInstallTime();
  static std::string getDeviceIdfv();
  /// The system version's major number (0 when it does not start with one).
  static int SystemMajorVersion();
  /// Forgets the cached model name (tests).
  static void ResetCache();
};

std::vector<SdkFunctionRow> SysinfoSdkFunctions();

}  // namespace kestrel::platform::sdk
