// The objects the server has a character carry or throw: made from the item's
// physics-object row through the battle's scene object factory.
#include <any>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/SceneObjectFactory.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/RemoteActionStats.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"

namespace kestrel::character {

// The item's slot is packed inside the object id, so the id alone leads to the item. A missing
// item is logged and gives null. An item without a config row still goes to the factory, with
// physics object id 0. The new object is not added to the battle's world here; CreateThrown does
// that itself.
battle::IWorldObject* Character::MakeItemObject(ecs::PackedId id, const engine::Vector3& position,
                                                const engine::Quaternion& rotation) {
  const auto slot = static_cast<uint16_t>(PackedIdUtil::GetSlot(id.value));
  const Equipment* item = GetItem(slot);
  if (!item) {
    Log::ErrorFormat("character {0}: no item {1} for object {2}", GetCharacterId(), slot, id.ToString());
    return nullptr;
  }
  const config::EquipmentRowB* row = item->GetConfigB();
  return battle::SceneObjectFactory::Create(id, position, rotation, row ? row->GetPhysicsObjectId() : 0,
                                            GetObjectTeam());
}

// The team of the spawn info wins over the character's own, which serves only while there is no
// spawn info.
int32_t Character::GetObjectTeam() const { return GetSpawnInfo() ? GetSpawnInfo()->GetTeamId() : GetTeamId(); }

// Works in two ways: an object already in the world under this id is taken over and posed, and
// otherwise a new one is spawned from the item. Either way it ends in carried_ under the id's
// slot.
void Character::AttachCarried(ecs::PackedId id, uint32_t value, std::optional<ecs::IdIndexPair> link,
                              const engine::Vector3& position, const engine::Vector3& angles) {
  const engine::Quaternion rotation = engine::Quaternion::Euler(angles.x, angles.y, angles.z);
  // A replayed or repeated attach finds the object already made under the id: one id, one object.
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // With no active battle there is no context, so nothing is found and the spawn path below runs.
  if (battle::IWorldObject* existing = context ? context->FindWorldObject(id) : nullptr) {
    // Both interfaces are needed: the item side is what carried_ and the battle's item lookup
    // store, the carried side takes the pose and the held flag.
    auto* object = dynamic_cast<battle::IItemObject*>(existing);
    auto* carried = dynamic_cast<battle::ICarriedObject*>(existing);
    if (!object || !carried) {
      Log::ErrorFormat("character {0}: object {1} is in the world already and cannot be carried", GetCharacterId(),
                       id.ToString());
      return;
    }
    // Must come before SetHeld(true) below: taking the object from another holder goes through
    // DetachCarried, which sets the held flag to false.
    HoldInSlot(static_cast<uint16_t>(PackedIdUtil::GetSlot(id.value)), object, carried);
    // The item lookup is kept apart from the world lookup and may hold nothing, or another object,
    // under this id. A stale entry is removed first, so that the id leads to the object now
    // carried.
    if (battle::IItemObject* keyed = context->FindItemObject(id); keyed != object) {
      if (keyed) context->RemoveItemObject(id);
      context->AddItemObject(object);
    }
    carried->SetPose(position, rotation);
    // A replay's undo switched it off.
    if (auto* spawned = dynamic_cast<ISpawnedItemObject*>(object)) spawned->SetActive(true);
    carried->SetHeld(true);
    return;
  }
  const auto slot = static_cast<uint16_t>(PackedIdUtil::GetSlot(id.value));
  if (!FindItemByObjectId(id)) {
    Log::ErrorFormat("character {0}: no item {1} that makes object {2}", GetCharacterId(), slot, id.ToString());
    return;
  }
  // The link travels as std::any; an empty any stands for no link.
  ISpawnedItemObject* object =
      SpawnItemObject(id, static_cast<int32_t>(value), link ? std::any(*link) : std::any(), {}, position, angles);
  if (!object) return;
  carried_[slot] = object;
  if (auto* carried = dynamic_cast<battle::ICarriedObject*>(object)) carried->SetHeld(true);
}

// Matches by slot alone and does not compare the full id, unlike TakeBackCarried. Gives null for
// an empty slot, or for an object that lacks the carried interface.
battle::ICarriedObject* Character::FindCarried(ecs::PackedId id) {
  auto it = carried_.find(static_cast<uint16_t>(PackedIdUtil::GetSlot(id.value)));
  return it == carried_.end() ? nullptr : dynamic_cast<battle::ICarriedObject*>(it->second);
}

// Searches by object rather than by slot, so the caller needs no id. The held flag is cleared only
// if this character really had the object; a call for something another character holds changes
// nothing.
void Character::DetachCarried(battle::IItemObject* object) {
  if (!object) return;
  bool held = false;
  for (auto it = carried_.begin(); it != carried_.end();) {
    if (it->second == object) {
      held = true;
      it = carried_.erase(it);
    } else {
      ++it;
    }
  }
  if (!held) return;
  if (auto* carried = dynamic_cast<battle::ICarriedObject*>(object)) carried->SetHeld(false);
}

// Detaches first, so that carried_ keeps no pointer to an object that is being despawned. A null
// object passes through both steps without effect.
void Character::UndoCarried(battle::IItemObject* object) {
  DetachCarried(object);
  if (auto* spawned = dynamic_cast<ISpawnedItemObject*>(object)) DespawnItemObject(spawned);
}

// Only the carrying ends: the object is not despawned, and the number is ignored.
void Character::ReleaseCarried(battle::IItemObject* object, int32_t) { DetachCarried(object); }

// Looks first among the objects held here, then in the battle's world, where the object may be
// held by another carrier or by none. Null means that no item object that can be carried exists
// under the id.
battle::IItemObject* Character::TakeBackCarried(ecs::PackedId id) {
  const auto slot = static_cast<uint16_t>(PackedIdUtil::GetSlot(id.value));
  // The slot names the item, not the object: another object of the same slot is not the one asked for.
  if (auto it = carried_.find(slot); it != carried_.end() && it->second->GetId() == id) return it->second;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IWorldObject* existing = context ? context->FindWorldObject(id) : nullptr;
  auto* object = dynamic_cast<battle::IItemObject*>(existing);
  auto* carried = dynamic_cast<battle::ICarriedObject*>(existing);
  if (!object || !carried) return nullptr;
  HoldInSlot(slot, object, carried);
  return object;
}

// Example: A holds object X and B takes it into slot 3, where B holds Y. A drops X, B drops Y, and
// then slot 3 of B points to X. If slot 3 already held X, nothing is detached.
void Character::HoldInSlot(uint16_t slot, battle::IItemObject* object, battle::ICarriedObject* carried) {
  // One holder per object, one object per slot.
  if (battle::ICarrier* holder = carried->GetHolder(); holder && holder != this) holder->DetachCarried(object);
  if (auto it = carried_.find(slot); it != carried_.end() && it->second != object) DetachCarried(it->second);
  carried_[slot] = object;
}

// The link is stored by slot, so a second throw from the same slot replaces the first one's link.
// A failed creation leaves links, world and counter untouched.
battle::IWorldObject* Character::CreateThrown(ecs::PackedId id, const engine::Vector3& position,
                                              const engine::Quaternion& rotation) {
  battle::IWorldObject* object = MakeItemObject(id, position, rotation);
  if (!object) return nullptr;
  const auto slot = static_cast<uint16_t>(PackedIdUtil::GetSlot(id.value));
  thrownLinks_.insert_or_assign(slot, battle::ThrownObjectLink(id, this, slot));
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->AddWorldObject(object);
  ++GetRemoteActionStats().thrownMade;
  return object;
}

const battle::ThrownObjectLink* Character::GetThrownLink(uint16_t slot) const {
  auto it = thrownLinks_.find(slot);
  return it == thrownLinks_.end() ? nullptr : &it->second;
}

// Only plays the action and counts it; the object itself is made by CreateThrown, which has a
// counter of its own.
void Character::StartThrow() {
  battle::CommandCenter::PlayAction(this, kThrowAction, battle::CommandCenter::kDefaultActionParams);
  ++GetRemoteActionStats().throwsStarted;
}

}  // namespace kestrel::character
