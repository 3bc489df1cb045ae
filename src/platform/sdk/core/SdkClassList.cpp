// The classes the SDK layer registers by name. Each adapter adds its factory
// and version marker here.
#include "platform/sdk/core/SdkClasses.h"
#include "platform/sdk/core/SdkVersions.h"

namespace kestrel::platform::sdk {

void RegisterBuiltinSdkClasses() {
  SdkClasses::RegisterVersion("VANTELSDK_BASE", kBaseVersion);
  SdkClasses::RegisterVersion("VANTELSDK", kModuleVersion);
}

}  // namespace kestrel::platform::sdk
