/*
 * Plays one item effect at a stored pose. Init fills the command, Execute looks up the item's
 * effect row and spawns the effect, and Dispose drops the item before the base class finishes. The
 * item pointer is not owned, so the item must outlive the command or the command must be removed
 * by its target.
 */
#include "character/core/ItemEffectCommand.h"

#include <optional>

#include "battle/BattleManager.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/requests/NetConvert.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "config/ConfigTables.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "core/Log.h"
#include "engine/LayerMask.h"

namespace kestrel::character {

ItemEffectCommand* ItemEffectCommand::Init(const net::NetVector3& position, const net::NetQuaternion& rotation,
                                           int32_t kind, Equipment* item) {
  position_ = battle::NetConvert::ToVector3(position);
  rotation_ = battle::NetConvert::ToQuaternion(rotation);
  kind_ = kind;
  item_ = item;
  return this;
}

// The pose keeps its old values, which is harmless as Init overwrites all four fields.
void ItemEffectCommand::Dispose() {
  item_ = nullptr;
  kind_ = 0;
  PooledCommand::Dispose();
}

int32_t ItemEffectCommand::GetDistanceLevel(engine::Vector3 listener) const {
  // The limit is inclusive: a distance of 5.0 gives 3, 5.1 gives 0.
  return engine::Vector3::Distance(listener, position_) <= 5.0f ? 3 : 0;
}

void ItemEffectCommand::Execute() {
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
    // Runs before the item checks, so the shake levels are set even when no effect can be played.
    manager->SetShakeLevelsFromCamera([this](engine::Vector3 p) { return GetDistanceLevel(p); });
  }
  Character* c = item_ ? item_->GetCharacter() : nullptr;
  if (!c) {
    Log::Warning("item effect of kind " + std::to_string(kind_) + " without an item or its character; not played");
    return;
  }
  auto table = config::ConfigTables::GetConfigTable91();
  const config::ConfigRow91* row = table ? table->GetRow(item_->GetEquipmentId()) : nullptr;
  if (!row) {
    Log::Warning("item effect: equipment " + std::to_string(item_->GetEquipmentId()) + " has no effect row");
    return;
  }
  const bool first = c->IsViewInFirstMode();
  std::optional<int> layer;
  // In first mode the layer stays empty, so no override is passed.
  if (!first) layer = engine::LayerMask::NameToLayer(kThirdViewLayer);
  battle::EffectSpawner::PlayConfiguredEffect(config::SweepEffectId(*row, kind_, first), position_, rotation_, layer);
}

const void* ItemEffectCommand::GetTargetObject() const {
  // Casting to void pointer yields the address of the complete object, whichever base the pointer
  // is typed as, so target comparisons by address agree.
  return item_ ? dynamic_cast<const void*>(item_) : nullptr;
}

}  // namespace kestrel::character
