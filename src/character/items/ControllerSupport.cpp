/*
 * Narrows a controller's item to the held-item class, and creates a scene object from an item's
 * config row and its character's team.
 */
#include "character/items/ControllerSupport.h"

#include <typeinfo>

#include "battle/context/SceneObjectFactory.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/WeaponItem.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"

namespace kestrel::character {

AttachableItem* HeldItemController::GetHeldItem() const {
  auto* held = dynamic_cast<AttachableItem*>(&GetItem());
  // A failed cast is logged on every call and the null still goes back, so callers must test the
  // result.
  if (!held)
    Log::ErrorFormat("HeldItemController: item {0} is a {1}, not a held item", GetItem().GetEquipmentId(),
                     typeid(GetItem()).name());
  return held;
}

battle::IWorldObject* ItemObjectUtil::Create(const EquipmentController& controller, ecs::PackedId id,
                                             const engine::Vector3& position, const engine::Quaternion& rotation) {
  const Equipment& item = controller.GetItem();
  const config::EquipmentRowB* rowB = item.GetConfigB();
  const Character* c = item.GetCharacter();
  // Without a character or its spawn info the team is 0; in the same way a missing row passes
  // physics object id 0.
  const int32_t team = c && c->GetSpawnInfo() ? c->GetSpawnInfo()->GetTeamId() : 0;
  return battle::SceneObjectFactory::Create(id, position, rotation, rowB ? rowB->GetPhysicsObjectId() : 0, team);
}

}  // namespace kestrel::character
