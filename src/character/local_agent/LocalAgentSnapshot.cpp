// The server's full state of the local character (after a respawn, a
// correction or a reconnection) put into the character through the
// commander and the command facade, so the session records it like any
// other change.

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/ports/Hints.h"
#include "battle/requests/NetConvert.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/local_agent/CharacterStateSnapshot.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "core/Log.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::character {

// Copies the wire message into a plain Snapshot without touching the character;
// ApplyCharacterState calls it and passes the result on. The kind, lean side and life state are
// copied as they come, so their range checks are left to ApplyStateSnapshot.
LocalCharacterAgent::Snapshot SnapshotFromState(const net::CharacterStateData& state) {
  using battle::NetConvert;
  using Snapshot = LocalCharacterAgent::Snapshot;
  Snapshot s;
  s.isPartial = state.Field1.value;
  s.position = NetConvert::ToVector3(state.Field6.Field1);
  s.euler = NetConvert::ToVector3(state.Field6.Field2);
  // The wire's numbers are unsigned; the item ids are table ids and fit.
  const auto item = [](const net::NetU32& id) -> std::optional<int32_t> {
    // Id 0 on the wire means no item: 0 becomes an empty optional while 37 stays 37, and setValue
    // later skips the empty ones.
    if (id.value == 0) return std::nullopt;
    return static_cast<int32_t>(id.value);
  };
  s.itemIdA = item(state.Field7);
  s.itemValueA = static_cast<int32_t>(state.Field8.value);
  s.itemIdB = item(state.Field9);
  s.itemValueB = static_cast<int32_t>(state.Field10.value);
  s.displayPair = IdPair(static_cast<int32_t>(state.Field11.value), static_cast<int32_t>(state.Field12.value));
  s.pairFirstItemId = state.Field17.Field1.value;
  s.pairSecondItemId = state.Field17.Field2.value;
  s.lifeState = state.Field21.value;
  s.kind = state.Field22.value;
  s.lean = state.Field23.value;
  // Field32 and Field33 are optional parts, and an absent one leaves its members of the snapshot
  // at their defaults. A snapshot without an anchor later takes the path that sets aim and hands.
  if (state.Field32) {
    const auto& body = state.Field32->Field2;
    s.base.BodyPart = StateSnapshot::Body{body.Field3.value, body.Field4.value, state.Field32->Field1.value};
  }
  if (state.Field33) {
    s.base.SecondPart = static_cast<int32_t>(state.Field33->Field1.value);
    s.anchor = Snapshot::AnchorPart{state.Field33->Field2.value};
  }
  // An entry without its second field is stored with value 0. The list holds std::any, which is
  // why the reader has to cast each element back to ItemState.
  for (const net::BattleData18& entry : state.Field34) {
    s.itemStates.emplace_back(Snapshot::ItemState{static_cast<int32_t>(entry.Field1.value),
                                                  entry.Field2 ? static_cast<int32_t>(entry.Field2->value) : 0});
  }
  return s;
}

void ApplyCharacterState(battle::IBattleAgent& agent, const net::CharacterStateData& state) {
  auto* local = dynamic_cast<LocalCharacterAgent*>(&agent);
  if (!local) {
    Log::Error("ApplyCharacterState: the battle's local agent is not a local character agent; state dropped");
    return;
  }
  local->ApplyStateSnapshot(SnapshotFromState(state));
}

// The order is fixed: base state, movement, hands, life state, item values, then the parts of a
// full snapshot. NotifySnapshotApplied comes last so that it follows every change. Without a
// character or a commander nothing is applied.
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
  // An anchored snapshot gives position, angles and the second end to the movement in one call,
  // and leaves the commander's targets and the hands alone.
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
      // A second id of 0 means no item in use, so ids 5 and 0 give the pair (item 5, none).
      Equipment* second = *snapshot.pairSecondItemId != 0 ? c->GetItem(*snapshot.pairSecondItemId) : nullptr;
      if (first) {
        // The target is set first so that switchInfo_ keeps the pair held until now; ApplyEquip
        // then moves the hands at once, without asking a state to switch.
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
    // The snapshot carries config ids while the character finds its items by slot id, so the id is
    // translated first. An item the character lacks is skipped.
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
    // A dynamic_cast of null gives null, so an item the character lacks and an item without this
    // property are both skipped without a log entry.
    if (auto* holder = dynamic_cast<battle::IProperty<battle::prop::SetItemStateInt>*>(item))
      battle::CommandCenter::SetItemStateInt(holder, state->Value);
  }
  // A partial snapshot leaves the lean, the exposed flag, the hint and the look target as they
  // are; only a full one resets them.
  if (!snapshot.isPartial) {
    // Lean sides are 1 upright, 2 left, 3 right; anything else from the wire stands upright.
    if (snapshot.lean < 1 || snapshot.lean > 3) {
      Log::ErrorFormat("LocalCharacterAgent: a snapshot's lean side {0}; upright instead", static_cast<int>(snapshot.lean));
      SetLeanState(1);
    } else {
      SetLeanState(snapshot.lean);
    }
    c->SetExposedFlag(false);
    battle::Hints::Hide(kSnapshotHint);
    ResetLookTarget();
  }
  NotifySnapshotApplied();
}

}  // namespace kestrel::character
