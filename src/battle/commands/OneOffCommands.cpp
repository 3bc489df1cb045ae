/*
 * Applies and takes back the commands that act on a scene object, an effect or a buff. Execute
 * makes the change and, where the undo needs it, keeps the old state; PrepareReplay reverses it,
 * and Execute may then run again on the same command. The buff commands work through the target's
 * BuffSet and change no buff when it has none.
 */
#include "battle/commands/OneOffCommands.h"

#include <string>

#include "battle/BattleContext.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/buffs/BuffSet.h"
#include "battle/session/ActiveBattle.h"
#include "core/Log.h"
#include "ecs/EntityWorldHost.h"

namespace kestrel::battle {

void PlayEffectCommand::Execute() { EffectSpawner::PlayConfiguredEffect(effectId_, position_, rotation_, layer_); }

void SpawnObjectCommand::Execute() { target_->Activate(ActiveBattle::Now()); }

void DeactivateKeyedObjectCommand::Execute() {
  BattleContext* context = ActiveBattle::GetContext();
  if (!context) return;
  const ecs::EntityId entity = context->RemovePartEntity(key_);
  if (!ecs::EntityWorldHost::IsAlive(entity)) return;
  removed_ = {};
  if (auto* behaviour = ecs::EntityWorldHost::TryGetComponent<ecs::EntityBehaviour>(entity)) {
    // The key no longer finds the object once it is unregistered, so the undo and Dispose both
    // reach it through this reference.
    removed_ = engine::Ref<ecs::EntityBehaviour>(behaviour);
  }
  if (ecs::EntityBehaviour* behaviour = removed_.get()) {
    if (auto* object = behaviour->GetCachedObject().get()) object->SetActive(false);
  }
}

void DeactivateKeyedObjectCommand::PrepareReplay() {
  ecs::EntityBehaviour* behaviour = removed_.get();
  if (!behaviour) return;
  if (auto* object = behaviour->GetCachedObject().get()) object->SetActive(true);
  if (BattleContext* context = ActiveBattle::GetContext()) context->AddPartEntity(key_, removed_);
}

void DeactivateKeyedObjectCommand::Dispose() {
  if (ecs::EntityBehaviour* behaviour = removed_.get()) {
    if (behaviour->GetCachedObject()) engine::Object::Destroy(behaviour->GetCachedObject());
  }
  removed_ = {};
  // Comes last because the base clears the key and gives this command back to the pool.
  KeyedCommand::Dispose();
}

void AddBuffCommand::Execute() {
  if (BuffSet* buffs = target_->GetBuffSet()) buffs->AddOrUpdate(buffId_, data_, target_);
}

void AddBuffCommand::PrepareReplay() {
  if (BuffSet* buffs = target_->GetBuffSet()) buffs->Remove(buffId_);
}

void RemoveBuffCommand::Execute() {
  BuffSet* buffs = target_->GetBuffSet();
  if (!buffs) return;
  // Only the first successful lookup saves, so a re-execution keeps that data: with StartValue 5
  // saved, a later run that finds 8 still restores 5.
  if (!saved_) {
    if (const Buff* buff = buffs->Find(buffId_)) {
      saved_ = buff->GetData();
    } else {
      Log::Error("RemoveBuffCommand: no buff " + std::to_string(buffId_) + " to save");
    }
  }
  buffs->Remove(buffId_);
}

void RemoveBuffCommand::PrepareReplay() {
  if (!saved_) {
    Log::Error("RemoveBuffCommand: nothing saved to restore");
    return;
  }
  if (BuffSet* buffs = target_->GetBuffSet()) buffs->AddOrUpdate(buffId_, *saved_, target_);
}

BuffData UpdateBuffCommand::GetValue() {
  BuffSet* buffs = target_->GetBuffSet();
  const Buff* buff = buffs ? buffs->Find(buffId_) : nullptr;
  return buff ? buff->GetData() : BuffData();
}

void UpdateBuffCommand::CapturePrevious() {
  BuffSet* buffs = target_->GetBuffSet();
  // GetValue gives a default BuffData for a missing buff, which can't be told from real data;
  // captured_ keeps the difference, so the undo does not write an empty record.
  captured_ = buffs && buffs->Contains(buffId_);
  previous_ = captured_ ? GetValue() : BuffData();
}

void UpdateBuffCommand::SetValue(const BuffData& data) {
  if (BuffSet* buffs = target_->GetBuffSet()) buffs->AddOrUpdate(buffId_, data, target_);
}

void UpdateBuffCommand::PrepareReplay() {
  if (captured_) SetValue(previous_);
}

}  // namespace kestrel::battle
