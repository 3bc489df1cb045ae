/*
 * Gives a rope item its launch objects, made per slot through the shared slot helper, and its five
 * times, read from the tool config.
 */
#include "character/items/RopeItem.h"

#include "character/items/LaunchSlots.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {

IRopeItem::Times RopeItem::GetRopeTimes() const {
  const settings::ToolAssetF* config = GetAssetAs<settings::ToolAssetF>().get();
  settings::ToolAssetF defaults;
  // An item with no asset takes the defaults silently; an asset of another class takes them too
  // but is logged.
  if (!config) {
    if (GetAsset()) Log::ErrorFormat("RopeItem: equipment {0} has a tool config that is no rope config", GetEquipmentId());
    config = &defaults;
  }
  return {config->ValueA, config->Times[0], config->Times[1], config->Times[2], config->Times[3]};
}

RopeLaunchObject* RopeItem::Launch(int32_t index) {
  return LaunchSlotOf(launches_, *this, kLaunchKind, index, "RopeItem", [this](ecs::PackedId id, Character*) {
    const config::EquipmentRowB* b = GetConfigB();
    // Without row B the object carries physics row id 0.
    return std::make_unique<RopeLaunchObject>(id, b ? static_cast<int32_t>(b->GetPhysicsObjectId()) : 0);
  });
}

}  // namespace kestrel::character
