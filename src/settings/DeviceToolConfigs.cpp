/*
 * Registers the fields of the three device configs under their type names; the static's
 * initialiser runs once, so repeated calls do nothing more.
 */
#include "settings/DeviceToolConfigs.h"

#include "settings/AssetFields.h"

namespace kestrel::settings {

void RegisterDeviceToolConfigs() {
  static const bool registered = [] {
    RegisterAssetFields<DeviceToolConfig>(DeviceToolConfig::kTypeName);
    RegisterAssetFields<ShieldConfig>(ShieldConfig::kTypeName);
    RegisterAssetFields<TwoSidedDeviceConfig>(TwoSidedDeviceConfig::kTypeName);
    return true;
  }();
  (void)registered;
}

}  // namespace kestrel::settings
