/*
 * Carries out and takes back the changes that scene objects make to the battle. Execute applies a
 * change through the active battle's context, the target or the entity, and PrepareReplay reverses
 * it from what the command holds: its Init arguments, or state that the first or latest Execute
 * kept. Commands that need the context skip that step when no battle is active. Since instances
 * are pooled, whatever Execute kept has to be reset in Dispose before the next use.
 */
#include "world/scene_objects/SceneObjectCommands.h"

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/audio/BattleAudio.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "ecs/EntityWorldHost.h"
#include "platform/SoundEngine.h"

namespace kestrel::world {

namespace {
// A function-local static is built on first use, so a builder can be installed during start-up
// whatever the order of static initialization. It is empty until SetBuilder runs.
TriggerZoneBuilder& Builder() {
  static TriggerZoneBuilder builder;
  return builder;
}
}  // namespace

// ---- trigger zones

void AddTriggerZoneCommand::SetBuilder(TriggerZoneBuilder builder) { Builder() = std::move(builder); }

const TriggerZoneBuilder& AddTriggerZoneCommand::GetBuilder() { return Builder(); }

template <class T>
void ZoneCommand<T>::AddZone() const {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  const TriggerZoneBuilder& build = AddTriggerZoneCommand::GetBuilder();
  // An uninstalled builder and a builder that returns null end the same way, in the logged error
  // below with nothing filed.
  std::unique_ptr<battle::CompositeVolume> zone = build ? build(configId_, position_, rotation_) : nullptr;
  if (!zone) {
    Log::ErrorFormat("trigger zones: no zone of config {0} could be built for object {1}", configId_, id_.ToString());
    return;
  }
  context->GetTriggerRegistry().Add(std::make_unique<battle::TriggerZoneEntry>(id_, std::move(zone)));
}

template <class T>
void ZoneCommand<T>::RemoveZone() const {
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->GetTriggerRegistry().Remove(id_);
}

// The removed zone itself is not kept. Undo builds a new one from this command's config id and
// pose, so the removal must be given the same values as the zone had.
void RemoveTriggerZoneCommand::PrepareReplay() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (context && context->GetTriggerRegistry().Contains(id_)) return;
  AddZone();
}

// The member templates are defined in this file, so each command type deriving from ZoneCommand
// needs its instantiation here to link.
template class ZoneCommand<AddTriggerZoneCommand>;
template class ZoneCommand<RemoveTriggerZoneCommand>;

// ---- thrown-object entries

void AddThrowableEntryCommand::Execute() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  context->GetObjectTableA().Add(std::make_shared<battle::ThrowableEntry>(id_, throwableId_));
  // Sent after the entry is filed, so listeners can already find it.
  EventMessenger::Broadcast<uint64_t>(EventIds::At(kAddedEvent), id_.value, true);
}

void AddThrowableEntryCommand::PrepareReplay() {
  // The reverse of Execute: listeners hear of the removal while the entry is still filed.
  EventMessenger::Broadcast<uint64_t>(EventIds::At(kRemovedEvent), id_.value, true);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->GetObjectTableA().Remove(id_);
}

void RemoveThrowableEntryCommand::Execute() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  // The flag records that the lookup was made, even when it found nothing. A null cached_ alone
  // would make a repeated Execute look again and keep an entry that the first one never removed.
  if (!cachedOnce_) {
    cached_ = context->GetObjectTableA().Find(id_);
    cachedOnce_ = true;
  }
  context->GetObjectTableA().Remove(id_);
}

void RemoveThrowableEntryCommand::PrepareReplay() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // The same shared entry goes back, not a copy, and only if the id has no entry now.
  if (context && cached_ && !context->GetObjectTableA().Find(id_)) context->GetObjectTableA().Add(cached_);
}

// ---- entity flag

bool SetEntityFlagCommand::Submit(const ecs::EntityId& entity) {
  return battle::CommandCenter::Submit(Get()->Init(entity));
}

void SetEntityFlagCommand::Write(uint8_t value) {
  // The entity may have been destroyed between submission, execution and undo; the flag is then
  // dropped without an error.
  if (!ecs::EntityWorldHost::IsAlive(entity_)) return;
  ecs::EntityWorldHost::SetComponentValue<TriggeredFlag>(entity_, TriggeredFlag{value});
}

// ---- sounds and distance levels

void PlaySoundAtPoseCommand::Execute() {
  battle::BattleAudio::PlayAtPose(platform::SoundIdFromName(eventName_), position_, rotation_, kLifetime);
}

void UpdateDistanceLevelsCommand::Execute() {
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) manager->UpdateDistanceLevels(position_);
}

// ---- models

void SpawnModelCommand::Execute() {
  if (!target_) return;
  target_->Spawn(position_, rotation_);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->GetObjectTableB().Add(target_);
}

// The model is only despawned, never destroyed, so replaying Execute spawns the same object again.
void SpawnModelCommand::PrepareReplay() {
  if (!target_) return;
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->GetObjectTableB().Remove(target_->GetId());
  }
  target_->Despawn();
}

void RemoveModelCommand::Execute() {
  if (!target_) return;
  executed_ = true;
  // The pose is read before the despawn and afresh on each execution, so undo puts the model back
  // where it was last removed.
  position_ = target_->GetPosition();
  // The pose interface is separate from ISceneObject, so this casts across to it; a model without
  // it is restored unrotated.
  const auto* pose = dynamic_cast<const battle::IScenePose*>(target_);
  rotation_ = pose ? pose->GetRotation() : engine::Quaternion::identity();
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->GetObjectTableB().Remove(target_->GetId());
  }
  target_->Despawn();
}

void RemoveModelCommand::PrepareReplay() {
  if (!target_) return;
  target_->Spawn(position_, rotation_);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->GetObjectTableB().Add(target_);
}

void RemoveModelCommand::Dispose() {
  // A refused command never took the model out: only an executed one ends it.
  if (target_ && executed_) target_->Destroy();
  // The pooled instance may next serve another model, which must not be destroyed on the strength
  // of this run.
  executed_ = false;
  CharacterCommand::Dispose();
}

// ---- int state

void SetIntStateCommand::Execute() {
  if (!target_) return;
  // Only the first execution reads the old state. With a state of 3 and a value of 7, it keeps 3
  // and writes 7; a second Execute without an undo between them would otherwise keep 7, and undo
  // would restore that. The optional also lets an old state of 0 count as kept.
  if (!previous_) previous_ = target_->GetIntState();
  target_->SetIntState(value_);
}

void SetIntStateCommand::PrepareReplay() {
  if (!previous_) {
    Log::Error("SetIntStateCommand: no earlier state was kept; nothing is restored");
    return;
  }
  if (target_) target_->SetIntState(*previous_);
}

}  // namespace kestrel::world
