#include "platform/sdk/services/Sysinfo.h"

#include <string>

#include "platform/Reachability.h"
#include "platform/sdk/core/SdkBundle.h"

namespace kestrel::platform::sdk {

int Sysinfo::getNetwork() {
  std::optional<uint32_t> flags = Reachability::Get().Flags();
  if (!flags) return 0;
  auto yesNo = [](bool b) { return std::string(b ? "yes" : "no"); };
  SdkLog("isReachable: " + yesNo(*flags & reach::kReachable) +
         " , needsConnection: " + yesNo(*flags & reach::kConnectionRequired));
  return networkStatusForFlags(*flags);
}

int Sysinfo::networkStatusForFlags(uint32_t flags) {
  if (!(flags & reach::kReachable)) return 0;
  if (flags & reach::kCellular) return 2;
  if (!(flags & reach::kConnectionRequired)) return 1;
  if (!(flags & reach::kInterventionRequired) && (flags & (reach::kConnectionOnTraffic | reach::kConnectionOnDemand))) {
    return 1;
  }
  return 0;
}

}  // namespace kestrel::platform::sdk
