#pragma once
// Device information: the network status from the reachability probe.
//
// Status codes: 0 not reachable, 1 reachable without the cellular network,
// 2 reachable through the cellular network.

#include <cstdint>

namespace kestrel::platform::sdk {

class Sysinfo {
 public:
  /// The probe's status; 0 when its flags cannot be read.
  static int getNetwork();
  static int networkStatusForFlags(uint32_t flags);
};

}  // namespace kestrel::platform::sdk
