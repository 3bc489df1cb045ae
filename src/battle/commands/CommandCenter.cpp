/*
 * Turns requests to change battle state into filled commands and passes them to the running
 * session through Submit. The operations that notify their target read the old value before
 * submitting, since the after hook needs it once the target may have changed. Where a refused
 * command must still take effect, the false result of Submit leads to a direct Set on the target.
 * The tween operations work on entity components instead: they look up the keyed entity, build a
 * tween record from its transform and submit a command that adds or replaces that component.
 */
#include "battle/commands/CommandCenter.h"

#include <string>

#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/Log.h"

namespace kestrel::battle {

bool CommandCenter::Submit(ITimelineCommand* command) {
  BattleSession* session = ActiveBattle::GetSession();
  if (!session) {
    // The description is built before Dispose, as the command must not be used after it.
    Log::Error("CommandCenter: no battle session for " + command->Describe());
    command->Dispose();
    return false;
  }
  return session->Submit(command, false);
}

// Builds the next record from the current one. With state 3 of group 1 started at 10.0, a move to
// state 4 of the same group keeps the start 10.0 and the old FromGroup, while a move at 12.0 to
// state 9 of group 2 gives FromGroup 1 and start 12.0. Setting the current id again submits an
// identical record.
void CommandCenter::SetMotionState(IMotionStateProperty* target, int stateId) {
  const MotionStateRecord current = target->Get(prop::SetMotionState{});
  MotionStateRecord next{stateId, current.FromGroup, current.StartTime};
  if (current.Id != stateId) {
    const int newGroup = target->GetMotionGroup(stateId);
    const int oldGroup = target->GetMotionGroup(current.Id);
    if (newGroup != oldGroup) next = MotionStateRecord{stateId, oldGroup, ActiveBattle::Now()};
  }
  if (!Submit(SetMotionStateCommand::Get()->Init(target, next))) target->Set(prop::SetMotionState{}, next);
  target->OnAfterChange(prop::SetMotionState{}, current);
}

void CommandCenter::PlayAction(IProperty<prop::PlayAction>* target, uint8_t actionId, FloatPair params) {
  const ActionRecord current = target->Get(prop::PlayAction{});
  // The second field keeps the action being replaced: playing 5 at 30.0 while 2 is current records
  // 5, 2 and 30.0. Repeating the same action gives it a new start time.
  const ActionRecord next{actionId, current.ActionId, ActiveBattle::Now(), params};
  if (!Submit(PlayActionCommand::Get()->Init(target, next))) target->Set(prop::PlayAction{}, next);
}

void CommandCenter::SetActive(IProperty<prop::SetActive>* target, bool active) {
  if (target->Get(prop::SetActive{}) == active) return;
  BattleManager* manager = BattleManager::GetInstance();
  // Checked ahead of Submit, so that a call outside a battle ends quietly instead of logging an
  // error.
  if (!manager || !manager->GetSession()) return;
  Submit(SetActiveCommand::Get()->Init(target, active));
  if (!active) {
    // A cross-cast to a sibling interface, null for targets without a ready flag. The flag goes
    // out as a second command after the deactivation; a target that was already inactive returned
    // above and keeps its flag.
    if (auto* ready = dynamic_cast<IProperty<prop::SetReadyFlag>*>(target)) {
      Submit(SetReadyFlagCommand::Get()->Init(ready, false));
    }
  }
}

void CommandCenter::SetActiveItemId(IProperty<prop::SetActiveItemId>* target, uint16_t itemId) {
  const uint16_t old = target->Get(prop::SetActiveItemId{});
  if (old == itemId) return;
  // Runs while the target still holds the old id, so the hook can compare both.
  target->OnBeforeChange(prop::SetActiveItemId{}, itemId);
  if (!Submit(SetActiveItemIdCommand::Get()->Init(target, itemId))) target->Set(prop::SetActiveItemId{}, itemId);
  target->OnAfterChange(prop::SetActiveItemId{}, old);
}

void CommandCenter::SetStage(IProperty<prop::SetStage>* target, int32_t stage) {
  const uint32_t old = target->Get(prop::SetStage{});
  // With no session neither hook runs and nothing is written, so the direct write below serves
  // only a running session that refuses the command.
  if (!ActiveBattle::GetSession()) return;
  // A negative stage wraps to the unsigned range: -1 becomes 4294967295.
  const uint32_t value = static_cast<uint32_t>(stage);
  target->OnBeforeChange(prop::SetStage{}, value);
  if (!Submit(SetStageCommand::Get()->Init(target, value))) target->Set(prop::SetStage{}, value);
  target->OnAfterChange(prop::SetStage{}, old);
}

void CommandCenter::SetSelfValue(IProperty<prop::SetSelfValue>* target, int32_t value) {
  const int32_t old = target->Get(prop::SetSelfValue{});
  if (old == value) return;
  Submit(SetSelfValueCommand::Get()->Init(target, value));
  target->OnAfterChange(prop::SetSelfValue{}, old);
}

void CommandCenter::IncrementItemCount(IProperty<prop::SetItemCount>* target) {
  // The command records the resulting count and not the step: from 3 it stores 4, so executing it
  // again in a replay sets 4 and doesn't add another one.
  SetItemCount(target, target->Get(prop::SetItemCount{}) + 1);
}

void CommandCenter::DecrementItemCount(IProperty<prop::SetItemCount>* target) {
  SetItemCount(target, target->Get(prop::SetItemCount{}) - 1);
}

void CommandCenter::SpawnObject(ISceneItemActivation* item) { Submit(SpawnObjectCommand::Get()->Init(item)); }

void CommandCenter::PlayEffect(int effectId, engine::Vector3 position, engine::Quaternion rotation) {
  Submit(PlayEffectCommand::Get()->Init(effectId, position, rotation));
}
void CommandCenter::DespawnObject(ISceneItemActivation* item) { Submit(DespawnObjectCommand::Get()->Init(item)); }

void CommandCenter::AddBuff(IBattleObject* target, const BuffData& data, uint32_t buffId) {
  Submit(AddBuffCommand::Get()->Init(target, data, buffId));
}
void CommandCenter::UpdateBuff(IBattleObject* target, const BuffData& data, uint32_t buffId) {
  Submit(UpdateBuffCommand::Get()->Init(target, data, buffId));
}
void CommandCenter::RemoveBuff(IBattleObject* target, uint32_t buffId) {
  Submit(RemoveBuffCommand::Get()->Init(target, buffId));
}

void CommandCenter::DeactivateKeyedObject(const ecs::IdIndexPair& key) {
  if (key.index != 0) {
    Log::Error("CommandCenter: a keyed object needs index 0, not " + key.ToString());
    return;
  }
  Submit(DeactivateKeyedObjectCommand::Get()->Init(key));
}

// Starts a tween of component C from where the object stands now. The entity is resolved only to
// check that it lives and to read its state; the command itself carries the key.
template <class C, class V>
void StartLocalBlend(const ecs::IdIndexPair& key, const V& to, float duration) {
  const ecs::EntityId entity = ResolvePartEntity(key);
  if (!ecs::EntityWorldHost::IsAlive(entity)) {
    Log::Error("CommandCenter: no live entity for scene object " + key.id.ToString());
    return;
  }
  engine::Transform* transform = ecs::EntityWorldHost::TryGetComponent<engine::Transform>(entity);
  C record;
  record.StartTime = ActiveBattle::Now();
  record.Duration = duration;
  // An entity without a transform starts from a value-initialized V.
  record.From = transform ? C::Read(*transform) : V{};
  record.To = to;
  // An entity holds one component of a type, so a running tween is replaced and restarts from the
  // value reached. Retargeted at x = 4 on its way to 10, a position tween to 20 records From 4, To
  // 20 and a start of Now.
  if (ecs::EntityWorldHost::HasComponent<C>(entity)) {
    CommandCenter::Submit(ReplaceComponentCommand<C>::Get()->Init(key, record));
  } else {
    CommandCenter::Submit(AddComponentCommand<C>::Get()->Init(key, record));
  }
}

template <class C>
void FinishLocalBlend(const ecs::IdIndexPair& key) {
  CommandCenter::Submit(RemoveComponentCommand<C>::Get()->Init(key));
}

// The template bodies exist only in this source file, so other files can link only against the
// instantiations listed here. A new tween component needs its own pair of lines.
template void StartLocalBlend<ecs::LocalPositionTween, engine::Vector3>(const ecs::IdIndexPair&, const engine::Vector3&, float);
template void StartLocalBlend<ecs::LocalRotationTween, engine::Quaternion>(const ecs::IdIndexPair&, const engine::Quaternion&,
                                                                      float);
template void StartLocalBlend<ecs::LocalScaleTween, engine::Vector3>(const ecs::IdIndexPair&, const engine::Vector3&, float);
template void FinishLocalBlend<ecs::LocalPositionTween>(const ecs::IdIndexPair&);
template void FinishLocalBlend<ecs::LocalRotationTween>(const ecs::IdIndexPair&);
template void FinishLocalBlend<ecs::LocalScaleTween>(const ecs::IdIndexPair&);

void CommandCenter::TweenLocalPosition(const ecs::IdIndexPair& key, engine::Vector3 to, float duration) {
  StartLocalBlend<ecs::LocalPositionTween>(key, to, duration);
}
void CommandCenter::TweenLocalRotation(const ecs::IdIndexPair& key, engine::Quaternion to, float duration) {
  StartLocalBlend<ecs::LocalRotationTween>(key, to, duration);
}
void CommandCenter::TweenLocalScale(const ecs::IdIndexPair& key, engine::Vector3 to, float duration) {
  StartLocalBlend<ecs::LocalScaleTween>(key, to, duration);
}
void CommandCenter::StopLocalPositionTween(const ecs::IdIndexPair& key) {
  Submit(StopTweenCommand<ecs::LocalPositionTween>::Get()->Init(key));
}
void CommandCenter::StopLocalRotationTween(const ecs::IdIndexPair& key) {
  Submit(StopTweenCommand<ecs::LocalRotationTween>::Get()->Init(key));
}
void CommandCenter::StopLocalScaleTween(const ecs::IdIndexPair& key) {
  Submit(StopTweenCommand<ecs::LocalScaleTween>::Get()->Init(key));
}

// Must run before the list of system types is fixed; a later call returns without registering
// anything.
void RegisterBlendSystems() {
  if (ecs::EntitySystemTypes::Fixed()) return;
  ecs::EntitySystemTypes::Register<LocalPositionRequestSystem>();
  ecs::EntitySystemTypes::Register<LocalRotationRequestSystem>();
  ecs::EntitySystemTypes::Register<LocalScaleRequestSystem>();
  ecs::EntitySystemTypes::Register<LocalPositionBlendSystem>();
  ecs::EntitySystemTypes::Register<LocalRotationBlendSystem>();
  ecs::EntitySystemTypes::Register<LocalScaleBlendSystem>();
}

}  // namespace kestrel::battle
