/*
 * Makes, registers and later withdraws the cars of one tool item. Set-up and an arriving use count
 * both end in the same builder, which fills only indexes that are still empty, so it can run again
 * without doubling a car. cars_ and drivers_ run in parallel: an index names a car in one and the
 * driver object over that car in the other. The battle manager and the battle context are each
 * used only when present, on the way in and on the way out.
 */
#include "world/objects/SceneItemToolItem.h"

#include <string>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/TeamList.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/RemoteModules.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"

namespace kestrel::world {

SceneItemToolItem::SceneItemToolItem(int32_t itemConfigId, character::Character* owner)
    : Row84Item(itemConfigId, owner) {}

// Unlike RemoveCars, this passes over empty entries and leaves the view alone. The members go
// afterwards in reverse order of declaration, so the drivers die before the cars they refer to.
SceneItemToolItem::~SceneItemToolItem() {
  for (const std::unique_ptr<SceneItem>& car : cars_) {
    if (car) RemoveCar(*car);
  }
}

void SceneItemToolItem::Prepare() {
  Equipment::Prepare();
  prepared_ = true;
  // prepared_ is already true here, which lets a later Set build the cars. Without an owner the
  // code falls through to BuildCars, which logs the error.
  if (GetUseCount() < 0 && GetOwner()) {
    Log::Info("ScoutDrone item " + std::to_string(GetEquipmentId()) + ": no use count yet; the cars come with it");
    return;
  }
  BuildCars();
}

void SceneItemToolItem::Set(battle::prop::SetItemCount, const int32_t& count) {
  // BuildCars asks GetUseCount() and does not get the argument, so the base class takes the count
  // first.
  Row84Item::Set(battle::prop::SetItemCount{}, count);
  // A replay writing back an unlimited count changes nothing: the cars stay.
  if (prepared_ && count >= 0) BuildCars();
}

void SceneItemToolItem::BuildCars() {
  const int32_t uses = GetUseCount();
  character::Character* owner = GetOwner();
  if (uses < 0 || !owner) {
    Log::Error("ScoutDrone item " + std::to_string(GetEquipmentId()) +
               (owner ? ": an unlimited use count makes no cars" : ": no owner; no cars"));
    return;
  }
  const config::EquipmentRowB* b = GetConfigB();
  const int32_t physicsId = b ? b->GetPhysicsObjectId() : 0;
  const engine::Ref<settings::ScoutDroneSettings> tool = GetAssetAs<settings::ScoutDroneSettings>();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  for (int32_t i = 0; i < uses; ++i) {
    // Both lists grow together to keep their indexes aligned. Going from one use to three keeps
    // entry 0 and appends 1 and 2; a lower count only ends the loop earlier and removes nothing.
    if (cars_.size() <= static_cast<size_t>(i)) cars_.emplace_back(), drivers_.emplace_back();
    if (cars_[i]) continue;  // a second set-up keeps the cars it made
    const ecs::PackedId id(PackedIdUtil::Compose(kCarKind, static_cast<uint32_t>(owner->GetCharacterId()),
                                                 static_cast<uint32_t>(i), GetSlotId()));
    auto car = std::make_unique<SceneItem>(owner->GetTeamId(), owner->GetSpawnConfigId(), id, physicsId, tool.get());
    car->SetSourceItem(this);
    if (manager) {
      manager->RegisterSceneItem(car.get());
      if (const auto& list = manager->GetSpectateList()) list->Add(id);
    }
    if (context) {
      context->AddItemObject(car.get());
      // The server names the car by its id in every interaction, pose and retrieval: the session finds it here.
      context->RegisterSceneItem(car.get());
    }
    // The driver keeps a reference to the car on the heap. It is made before the move because
    // `car` is null afterwards; the move passes on the pointer and leaves the object where it is.
    drivers_[i] = std::make_unique<ScoutDrone>(*car);
    cars_[i] = std::move(car);
  }
}

void SceneItemToolItem::ReleaseSceneItems() {
  prepared_ = false;  // a count after the release makes no new cars
  if (cars_.empty() || !RemoveCars()) return;
  ReleaseView();
}

bool SceneItemToolItem::RemoveCars() {
  for (const std::unique_ptr<SceneItem>& car : cars_) {
    if (!car) return false;
    RemoveCar(*car);
  }
  // Drivers go first, as each holds a reference into cars_.
  drivers_.clear();
  cars_.clear();
  return true;
}

void SceneItemToolItem::RemoveCar(SceneItem& car) {
  const ecs::PackedId id = car.GetId();
  // The battle's own teardown may have given the car back already.
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // The pointer comparison leaves alone another object that is registered under the same id.
  if (context && context->FindItemObject(id) == &car) context->RemoveItemObject(id);
  if (context && context->FindSceneItem(id) == &car) context->UnregisterSceneItem(id);
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
    manager->UnregisterSceneItem(&car);
    if (const auto& list = manager->GetSpectateList()) list->Remove(id);
  }
}

void RegisterSceneItemTools() {
  character::ItemClass c;
  c.Stem = SceneItemToolItem::kStem;
  c.Needs = character::kNeedsB;
  c.MakeItem = [](int32_t id, character::Character* owner) {
    return std::make_unique<SceneItemToolItem>(id, owner);
  };
  c.MakeController = [](character::LocalCharacterAgent& agent,
                        character::Equipment& item) -> std::unique_ptr<character::EquipmentController> {
    return std::make_unique<character::ScoutDroneController>(agent, item);
  };
  // Another player's drone leaves its hand a moment after the place and comes back after the take-back.
  c.MakeRemote = [](character::RemoteCharacterAgent& owner,
                    character::Equipment& item) -> std::unique_ptr<character::RemoteEquipmentModule> {
    return std::make_unique<character::RemoteDelayedHideModule>(owner, item);
  };
  character::ItemClasses::Register(std::move(c));
}

}  // namespace kestrel::world
