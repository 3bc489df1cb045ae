// The server's full state of the local character (after a respawn, a
// correction or a reconnection) put into the character through the
// commander and the command facade, so the session records it like any
// other change.

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "core/Log.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::character {

void LocalCharacterAgent::ApplyStateSnapshot(const Snapshot& snapshot) {
  Character* c = GetCharacterRef();
  CharacterCommander* commander = GetCommander();
  if (!c || !commander) return;
  // Checked before anything applies: a bad kind leaves the character as it was.
  if (snapshot.kind >= kSnapshotKinds) {
    Log::ErrorFormat("LocalCharacterAgent: a snapshot with movement kind {0}; dropped", snapshot.kind);
    return;
  }
  CharacterAgent::ApplyStateSnapshot(snapshot.base);
  if (snapshot.anchor) {
    if (movement_) movement_->EnterFromCode(snapshot.kind, {snapshot.position, snapshot.euler, snapshot.anchor->SecondEnd});
  } else {
    commander->SetPositionTarget(snapshot.position);
    const engine::Quaternion aim = engine::Quaternion::Euler(snapshot.euler);
    commander->SetAimRotation(aim.x, aim.y, aim.z, aim.w);
    // The rope kinds keep the body and look rotation the rope gave them.
    if (snapshot.kind < 7 || snapshot.kind > 10) {
      commander->SetRotationTarget(c->GetViewRotation());
      commander->SetLookRotationTarget(c->GetViewRotation());
    }
    if (movement_) movement_->EnterFromCode(snapshot.kind);
    if (snapshot.pairFirstItemId && snapshot.pairSecondItemId) {
      Equipment* first = c->GetItem(*snapshot.pairFirstItemId);
      Equipment* second = *snapshot.pairSecondItemId != 0 ? c->GetItem(*snapshot.pairSecondItemId) : nullptr;
      if (first) {
        SetSwitchTarget(ItemPair{first, second});
        ApplyEquip(switchInfo_.Target);
      } else {
        Log::ErrorFormat("LocalCharacterAgent: the snapshot names item {0}, which the character lacks; hands kept",
                         *snapshot.pairFirstItemId);
      }
    } else {
      Log::Error("LocalCharacterAgent: a snapshot without both hand item ids; hands kept");
    }
  }
  ApplyStateHeight(0);
  c->SetDisplayPair(snapshot.displayPair);
  switch (snapshot.lifeState) {
    case 2:
      c->SetLifeStageValue(3);
      DeadStateApplied.Raise(true, engine::Vector3{});
      break;
    case 0:
      battle::CommandCenter::SetFlagB(c, false);
      if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RaiseAgentFlagCleared();
      break;
    case 1: break;
    default: Log::ErrorFormat("LocalCharacterAgent: a snapshot with life state {0}; ignored", snapshot.lifeState);
  }
  const auto setValue = [c](const std::optional<int32_t>& id, int32_t value) {
    if (!id || *id == 0) return;
    if (Equipment* item = c->GetItem(Character::GetSlotIdOfEquipment(*id))) battle::CommandCenter::SetItemCount(item, value);
  };
  setValue(snapshot.itemIdA, snapshot.itemValueA);
  setValue(snapshot.itemIdB, snapshot.itemValueB);
  for (const std::any& element : snapshot.itemStates) {
    const auto* state = std::any_cast<Snapshot::ItemState>(&element);
    if (!state) {
      // Wire data: the rest of the snapshot still applies.
      Log::ErrorFormat("LocalCharacterAgent: a snapshot item state of type {0}; skipped", element.type().name());
      continue;
    }
    Equipment* item = c->GetItem(Character::GetSlotIdOfEquipment(state->ConfigId));
    if (auto* holder = dynamic_cast<battle::IProperty<battle::prop::SetItemStateInt>*>(item))
      battle::CommandCenter::SetItemStateInt(holder, state->Value);
  }
  if (snapshot.isPartial) return;
  SetLeanState(snapshot.lean);
  c->SetExposedFlag(false);
  ui::HintCenter::Hide(kSnapshotHint);
  ResetLookTarget();
}

}  // namespace kestrel::character
