// The typed tool-config accessors of Equipment.

#include <typeinfo>

#include "character/core/Equipment.h"
#include "settings/InstalledChargeConfigs.h"
#include "settings/PlaceableDeviceConfig.h"
#include "settings/PlacedToolConfigs.h"
#include "settings/ToolAssets.h"
#include "settings/DeviceToolConfigs.h"  // after the tool assets it builds on

namespace kestrel::character {

namespace {
// Views the asset as a T without copying it or taking ownership, so the pointer is good only while
// the asset object lives. A null result means one thing: no asset is set.
template <class T>
const T* SettingsAs(const engine::Ref<engine::Object>& asset) {
  // Has to come first, because the cast below dereferences the Ref.
  if (!asset) return nullptr;
  // The reference form of dynamic_cast throws std::bad_cast on a mismatch, where the pointer form
  // would give null. A caller's null test therefore does not cover an asset of the wrong type.
  return &dynamic_cast<const T&>(*asset);
}
}  // namespace

// The accessors from here on all read the same asset_, so for a given item only those that fit the
// asset's class return. Choose by the item's kind; probing one after another throws.
const settings::InterceptorConfig* Equipment::GetInterceptorConfig() const {
  return SettingsAs<settings::InterceptorConfig>(asset_);
}
const settings::SupplyPackConfig* Equipment::GetSupplyPackConfig() const {
  return SettingsAs<settings::SupplyPackConfig>(asset_);
}
// Same cast as GetSupplyPackConfig, so the two are interchangeable.
const settings::SupplyPackConfig* Equipment::GetSupplyPackConfigB() const {
  return SettingsAs<settings::SupplyPackConfig>(asset_);
}
const settings::WireObstacleConfig* Equipment::GetWireObstacleConfig() const {
  return SettingsAs<settings::WireObstacleConfig>(asset_);
}
const settings::ToolAssetC* Equipment::GetBoardToolConfig() const { return SettingsAs<settings::ToolAssetC>(asset_); }
const settings::ToolAssetG* Equipment::GetBarricadeConfig() const { return SettingsAs<settings::ToolAssetG>(asset_); }
const settings::ToolAssetH* Equipment::GetToolConfigH() const { return SettingsAs<settings::ToolAssetH>(asset_); }
// The letter does not follow the type: ToolAssetG is read by GetBarricadeConfig.
const settings::TwoSidedDeviceConfig* Equipment::GetToolConfigG() const {
  return SettingsAs<settings::TwoSidedDeviceConfig>(asset_);
}
const settings::ExplosiveConfig* Equipment::GetExplosiveConfig() const {
  return SettingsAs<settings::ExplosiveConfig>(asset_);
}
const settings::ToolAssetI* Equipment::GetToolConfigI() const { return SettingsAs<settings::ToolAssetI>(asset_); }
// Same target type as GetToolConfigI, so both return or throw together.
const settings::ToolAssetI* Equipment::GetAssetAsTypeA() const { return SettingsAs<settings::ToolAssetI>(asset_); }
const settings::ScoutDroneSettings* Equipment::GetAssetAsTypeB() const {
  return SettingsAs<settings::ScoutDroneSettings>(asset_);
}
const settings::ShieldConfig* Equipment::GetShieldConfig() const { return SettingsAs<settings::ShieldConfig>(asset_); }
const settings::DeviceToolConfig* Equipment::GetDeviceToolConfig() const {
  return SettingsAs<settings::DeviceToolConfig>(asset_);
}
const settings::HeatChargeConfig* Equipment::GetHeatChargeConfig() const {
  return SettingsAs<settings::HeatChargeConfig>(asset_);
}
const settings::ToolAssetF* Equipment::GetRopeConfig() const { return SettingsAs<settings::ToolAssetF>(asset_); }
const settings::PlantedChargeConfig* Equipment::GetPlantedChargeConfig() const {
  return SettingsAs<settings::PlantedChargeConfig>(asset_);
}
// Works for any asset whose class derives publicly from ToolAssetBase, so it suits callers that do
// not know the concrete kind.
const settings::ToolAssetBase* Equipment::GetToolConfig() const { return SettingsAs<settings::ToolAssetBase>(asset_); }

}  // namespace kestrel::character
