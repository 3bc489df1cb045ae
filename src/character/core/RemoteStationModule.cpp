/*
 * Moves a remote character onto an operable object and off it again, and keeps the item's link to
 * that object up to date. Approach and Mount blend towards the object, FinishMount closes the
 * mount, and Leave takes the character off while Unlink clears the link separately. A change of
 * the link, whether from Mount, Unlink or a despawn, makes RebuildSubModule choose the module that
 * OnWeaponEvent forwards to. Release must run to take the listener off the item.
 */
#include "character/core/RemoteStationModule.h"

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/RemoteActionStats.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/Log.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
using battle::CommandCenter;
using IdHandler = battle::ContextEvent<ecs::PackedId>::HandlerType;
using PlainHandler = battle::ContextEvent<>::HandlerType;
}  // namespace

RemoteObjectLinkModule::RemoteObjectLinkModule(RemoteCharacterAgent& owner, Equipment& item)
    : RemoteEquipmentModule(owner, item), despawns_(IdHandler::Bind<&RemoteObjectLinkModule::OnObjectEvent>(*this)) {}

void RemoteObjectLinkModule::Release() { despawns_.Release(); }

// Gives null outside a battle, for an unknown id and for a tracked object of another type, since
// dynamic_cast passes null through.
IOperableObject* RemoteObjectLinkModule::FindOperable(ecs::PackedId id) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::ITrackedObject* tracked = context ? context->FindTrackedObject(id) : nullptr;
  return dynamic_cast<IOperableObject*>(tracked);
}

ecs::PackedId RemoteObjectLinkModule::GetLinkedId() const {
  const ecs::PackedId id = item_.GetLinkedObjectId();
  return FindOperable(id) ? id : ecs::PackedId();
}

void RemoteObjectLinkModule::OnObjectEvent(ecs::PackedId id) {
  if (id == GetLinkedId()) CommandCenter::SetLinkedObject(&item_, ecs::PackedId());
}

RemoteStationModule::RemoteStationModule(RemoteCharacterAgent& owner, Equipment& item)
    : RemoteObjectLinkModule(owner, item) {
  item.LinkedObjectChanged.Add(PlainHandler::Bind<&RemoteStationModule::RebuildSubModule>(*this));
  listening_ = true;
  // A link set before this module existed raises no event for it, so the first lookup is made by
  // hand.
  RebuildSubModule();
}

void RemoteStationModule::Release() {
  // The flag lets Release run twice without removing the listener again.
  if (listening_) {
    item_.LinkedObjectChanged.Remove(PlainHandler::Bind<&RemoteStationModule::RebuildSubModule>(*this));
    listening_ = false;
  }
  RemoteObjectLinkModule::Release();
}

void RemoteStationModule::RebuildSubModule() {
  // Cleared first so that an early return does not leave weapon events going to the module of the
  // old link.
  subModule_ = nullptr;
  const ecs::PackedId id = item_.GetLinkedObjectId();
  IOperableObject* object = FindOperable(id);
  Equipment* handler = object ? object->GetOperationHandler() : nullptr;
  if (!handler) return;
  for (const SubModule& made : subModules_) {
    // Both must match: the same object with another handler item needs a module of its own.
    if (made.object == id && made.handler == handler) {
      subModule_ = made.module;
      return;
    }
  }
  subModule_ = GetOwner()->MakeModule<RemoteEquipmentModule>(*handler);
  // A failed attempt is not stored, so the next link change tries again.
  if (!subModule_) return;
  subModules_.push_back({id, handler, subModule_});
  ++GetRemoteActionStats().stationSubModules;
}

void RemoteStationModule::Approach(ecs::PackedId id) {
  IOperableObject* o = FindOperable(id);
  if (!o) {
    Log::ErrorFormat("remote station module: no operable object {0}", id.ToString());
    return;
  }
  RemoteCharacterAgent* owner = GetOwner();
  if (Character* c = GetCharacter()) CommandCenter::SetMotionState(c, 1);
  owner->SuspendPoseTimes(true, true);
  const float x = owner->BeginTimedSwitch(&item_);
  owner->BlendToGunApproach(o->GetOperatePosition(), o->GetOperateRotation(), x);
  ++GetRemoteActionStats().stationApproaches;
}

void RemoteStationModule::Mount(ecs::PackedId id) {
  RemoteCharacterAgent* owner = GetOwner();
  Character* c = GetCharacter();
  if (!c) return;
  owner->StopItemTimer();
  owner->StopPoseWork();
  // Linked before the object is looked up: an unknown id returns below with the link, motion state
  // and action already set, and no blend is started.
  CommandCenter::SetLinkedObject(&item_, id);
  owner->SetActiveItem(&item_);
  const battle::FloatPair times = item_.GetDrawTimes(c->GetSelectedEquipment(), false);
  CommandCenter::SetMotionState(c, 49);
  CommandCenter::PlayAction(c, 3, times);
  IOperableObject* o = FindOperable(item_.GetLinkedObjectId());
  if (!o) {
    Log::ErrorFormat("remote station module: no operable object {0} to mount", id.ToString());
    return;
  }
  // The time passed is the product of the draw times less a thirtieth of a second: a product of
  // 0.5 gives about 0.467.
  owner->BlendOntoGun(o->GetOperatePosition(), o->GetOperateRotation(), [this] { FinishMount(); },
                      times.GetProduct() - 1.0f / 30.0f);
  ++GetRemoteActionStats().stationMounts;
}

void RemoteStationModule::FinishMount() {
  if (Character* c = GetCharacter()) CommandCenter::ClearAction(c);
  GetOwner()->ClampPoseTimes();
  ++GetRemoteActionStats().stationMountsFinished;
}

// The item's link stays as it is here; Unlink clears it.
void RemoteStationModule::Leave(ecs::PackedId id) {
  IOperableObject* o = FindOperable(id);
  if (!o) {
    Log::ErrorFormat("remote station module: no operable object {0} to leave", id.ToString());
    return;
  }
  RemoteCharacterAgent* owner = GetOwner();
  owner->SnapOffGun(o->GetOperatePosition());
  if (CharacterCommander* commander = GetCommander()) {
    commander->FadeWeightOut(settings::BattleSettings::GetInstance().WeightFadeSettings.FadeOutTime);
  }
  owner->ResetMotion();
  owner->RestoreItem();
  ++GetRemoteActionStats().stationLeaves;
}

void RemoteStationModule::Unlink(ecs::PackedId id) {
  // Compares with the stored id, not GetLinkedId, so a link whose object the context no longer
  // knows can still be cleared. Linked to B, a late call for A leaves B in place.
  if (id != item_.GetLinkedObjectId()) {
    Log::WarningFormat("remote station module: a leave of object {0}, linked to {1}: the link is kept", id.ToString(),
                       item_.GetLinkedObjectId().ToString());
    return;
  }
  CommandCenter::SetLinkedObject(&item_, ecs::PackedId());
}

void RemoteStationModule::OnWeaponEvent(int32_t kind, int32_t phase) {
  if (!subModule_) return;
  subModule_->OnWeaponEvent(kind, phase);
  ++GetRemoteActionStats().stationWeaponEvents;
}

}  // namespace kestrel::character
