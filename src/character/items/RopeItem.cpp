#include "character/items/RopeItem.h"

#include "character/core/Character.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {

IRopeItem::Times RopeItem::GetRopeTimes() const {
  const settings::ToolAssetF* config = GetAssetAs<settings::ToolAssetF>().get();
  settings::ToolAssetF defaults;
  if (!config) {
    if (GetAsset()) Log::ErrorFormat("RopeItem: equipment {0} has a tool config that is no rope config", GetEquipmentId());
    config = &defaults;
  }
  return {config->ValueA, config->Times[0], config->Times[1], config->Times[2], config->Times[3]};
}

RopeLaunchObject* RopeItem::Launch(int32_t index) {
  if (index < 0 || index > kMaxIndex) {
    Log::ErrorFormat("RopeItem: equipment {0} has no launch slot {1}", GetEquipmentId(), index);
    return nullptr;
  }
  const auto slot = static_cast<size_t>(index);
  if (launches_.size() <= slot) launches_.resize(slot + 1);
  if (!launches_[slot]) {
    Character* owner = GetOwner();
    const uint32_t characterId = owner ? static_cast<uint32_t>(owner->GetCharacterId()) : 0;
    const ecs::PackedId id(PackedIdUtil::Compose(kLaunchKind, characterId, static_cast<uint32_t>(index), GetSlotId()));
    const config::EquipmentRowB* b = GetConfigB();
    launches_[slot] = std::make_unique<RopeLaunchObject>(id, b ? static_cast<int32_t>(b->GetPhysicsObjectId()) : 0);
  }
  return launches_[slot].get();
}

}  // namespace kestrel::character
