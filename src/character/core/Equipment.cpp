#include "character/core/Equipment.h"

#include "character/core/Character.h"
#include "config/ConfigTables.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "session/AssetProvider.h"

namespace kestrel::character {

Equipment::Equipment(int32_t itemConfigId, Character* owner)
    : rows_(config::LookupEquipment(itemConfigId)),
      soundSet_(std::make_unique<settings::EquipmentSoundSet>(rows_.EquipmentId)) {
  if (!rows_.D) Log::ErrorFormat("Equipment: no sound row (EquipmentTableD) for equipment {0}", rows_.EquipmentId);
  if (!rows_.Main) {
    Log::ErrorFormat("Equipment: no EquipmentTable row for equipment {0}; the item is not registered",
                     rows_.EquipmentId);
    return;
  }
  if (owner) {
    owner_ = owner;
    slotId_ = config::SlotIdOf(rows_.Main, true);
    registered_ = owner_->AddItem(slotId_, this);
    if (!registered_) {
      Log::ErrorFormat("Equipment: slot {0} is taken; equipment {1} is not registered", slotId_,
                       rows_.EquipmentId);
    } else if (rows_.Main->GetLoadoutKind() != 0) {
      owner_->SetLastLoadoutEquipment(this);
    }
  } else {
    slotId_ = config::kNoSlot;
  }
  if (rows_.B && !rows_.B->GetToolConfigPath().empty()) {
    asset_ = session::AssetProvider::GetInstance().LoadFromParts<engine::Object>(kAssetFolder, "",
                                                                                rows_.B->GetToolConfigPath());
  }
  moveSpeedFactor_ = config::FactorOf(rows_.Main);
}

Equipment::~Equipment() {
  // Drops the slot entry only when it is this item's, and the link when it points here.
  if (owner_ && registered_) owner_->RemoveItem(slotId_, this);
}

Equipment* Equipment::GetEffectiveItem() {
  if (!rows_.Main || !owner_) {
    Log::ErrorFormat("Equipment: item {0} has no main row or owner for its effective item", rows_.ItemConfigId);
    return this;
  }
  const int32_t kind = rows_.Main->GetLoadoutKind();
  switch (kind) {
    case 0: return this;
    case 1: return owner_->GetLoadoutEquipment1();
    case 2: return owner_->GetLoadoutEquipment2();
    default:
      Log::ErrorFormat("Equipment: loadout kind {0} of item {1} is out of range", kind, rows_.ItemConfigId);
      return this;
  }
}

}  // namespace kestrel::character
