/*
 * Hands battle sound calls to the audio services and keeps no state of its own. Several play calls
 * first pick or borrow an emitter and then go through Play, while switched events go to the battle
 * manager and valued plays to their own service. Emitters borrowed for a lifetime go back to the
 * pool by timer; a tracked target stays leased until the caller passes its key to UntrackTarget.
 */
#include "battle/audio/BattleAudio.h"

#include <array>
#include <string>

#include "battle/BattleManager.h"
#include "battle/audio/EmitterFloorTracker.h"
#include "battle/audio/SoundEmitterPool.h"
#include "battle/ports/Sounds.h"
#include "config/tables/sound_tables.gen.h"
#include "core/DelayedAction.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"

namespace kestrel::battle {
namespace {
// Stored in every valued play: nothing further when a play ends.
void PlayEnded(int32_t, float) {}
// Stored in every timed unregistration: the lease's emitter leaves the registry.
void UnregisterLater(engine::Ref<engine::Object> emitter) {
  // The timer stores a plain object reference, so it is turned back into a game object before the
  // floor tracker looks up its entry.
  BattleAudio::UnregisterEmitter(emitter.As<engine::GameObject>());
}
}  // namespace

void BattleAudio::BindEmitter(const EmitterRef& emitter) {
  if (engine::GameObject* go = emitter.get()) platform::SoundEngine::Get().RegisterEmitter(go->GetInstanceID(), go->name());
}

uint32_t BattleAudio::Play(uint32_t eventId, const EmitterRef& emitter) {
  return PlayRequestService::GetInstance().Play({eventId, 0, emitter});
}

uint32_t BattleAudio::PlayOnDefault(uint32_t eventId) {
  return Play(eventId, DefaultEmitterHolder::GetInstance().GetEmitter());
}

void BattleAudio::PlayNamedOnBattleEmitter(const std::string& eventName, uint32_t groupId, uint32_t stateId) {
  if (BattleManager* manager = BattleManager::GetInstance()) manager->PostSwitchedEvent(eventName, groupId, stateId);
}

void BattleAudio::PlayOnBattleEmitter(uint32_t eventId, uint32_t groupId, uint32_t stateId) {
  if (BattleManager* manager = BattleManager::GetInstance()) manager->PostSwitchedEventId(eventId, groupId, stateId);
}

void BattleAudio::PlayAtPoint(uint32_t eventId, engine::Vector3 point, float lifetime) {
  PlayAtPose(eventId, point, engine::Quaternion::identity(), lifetime);
}

void BattleAudio::PlayAtPose(uint32_t eventId, engine::Vector3 position, engine::Quaternion rotation, float lifetime) {
  // The null target matters: the pool moves a leased emitter only when it has a target, so the
  // pose set below stays in place for the whole lease.
  EmitterRef emitter = TimedEmitters::GetInstance().Acquire(nullptr, lifetime);
  if (engine::GameObject* go = emitter.get()) go->transform()->SetPositionAndRotation(position, rotation);
  // The flag true makes the floor tracker report through parameter entry 15 instead of 14.
  RegisterEmitter(emitter, true);
  // The end of the lease only deactivates the emitter and puts it back in the pool. Without this
  // second timer its floor entry would outlive the sound, because the object and its instance id
  // still exist.
  ObjectTimerService::GetInstance().Schedule(lifetime, &UnregisterLater, engine::Ref<engine::Object>(emitter));
  Play(eventId, emitter);
}

void BattleAudio::PlayOnTracked(uint32_t eventId, const EmitterRef& target, float lifetime) {
  // Acquire has already moved the emitter to the target when it returns, so the event starts at
  // the right place. Unlike PlayAtPose, this makes no floor entry for the emitter.
  Play(eventId, TimedEmitters::GetInstance().Acquire(target, lifetime));
}

EmitterRef BattleAudio::PlayAt(int32_t key, uint32_t eventId, engine::Vector3 position) {
  auto& pool = BattleEmitterPool::GetInstance();
  EmitterRef emitter = pool.GetEmitterObject(key);
  // A key without an emitter ends the call before Enqueue, so no position is queued and no event
  // is played.
  if (!emitter) return nullptr;
  pool.Enqueue({key, position});
  Play(eventId, emitter);
  return emitter;
}

void BattleAudio::RegisterEmitter(const EmitterRef& emitter, bool flag) {
  EmitterFloorTracker::GetInstance().Register({emitter, flag});
}

void BattleAudio::UnregisterEmitter(const EmitterRef& emitter) {
  // Call this while the emitter still exists. A destroyed one resolves to null and gives key 0,
  // under which Register stores nothing.
  EmitterFloorTracker::GetInstance().Unregister(emitter.get());
}

void BattleAudio::SetSwitch(int32_t groupId, int32_t stateId, const EmitterRef& emitter) {
  SwitchRequestService::GetInstance().Set({groupId, stateId, emitter});
}

void BattleAudio::SetGlobalParameter(int32_t parameterId, float value) {
  // The null emitter makes the value global; the floor tracker sends the same kind of request with
  // an emitter to set a parameter on one object.
  ParameterRequestService::GetInstance().Set({parameterId, value, nullptr});
}

void BattleAudio::SetParameter11(int value) {
  // 11 is a position in the sound parameter table, and Get turns it into the id the sound engine
  // expects. The other three setters work the same way with their own positions.
  battle::Sounds::SetRtpcValue(platform::SoundParameterIds::Get(11), float(value));
}
void BattleAudio::SetParameter13(int value) {
  battle::Sounds::SetRtpcValue(platform::SoundParameterIds::Get(13), float(value));
}
void BattleAudio::SetParameter21(int value) {
  battle::Sounds::SetRtpcValue(platform::SoundParameterIds::Get(21), float(value));
}
void BattleAudio::SetParameter24(int value) {
  battle::Sounds::SetRtpcValue(platform::SoundParameterIds::Get(24), float(value));
}

int32_t BattleAudio::PlayWithValue(uint32_t eventId, const EmitterRef& emitter, float value) {
  return ValuedPlayService::GetInstance().Add({eventId, emitter, value, &PlayEnded, 0});
}

void BattleAudio::ReleasePlaying(int32_t id) { PlayStopService::GetInstance().Remove(id); }

// This plays nothing and starts no timer. The returned key is the caller's only handle on the
// lease, so it has to be kept for UntrackTarget.
int32_t BattleAudio::TrackTarget(const EmitterRef& target) { return SoundEmitterPool::GetInstance().Add(SoundEmitterPool::AddRequest{target}); }

void BattleAudio::UntrackTarget(int32_t key) { SoundEmitterPool::GetInstance().Remove(key); }

void BattleAudio::Announce(int32_t eventId, int32_t priority, float duration) {
  (void)priority;  // a pending announcement gives way by duration only
  AnnouncementQueue::GetInstance().Announce({eventId, duration});
}

void BattleAudio::PlayGroup(int32_t groupId, int kind, bool positional, const EmitterRef& emitter) {
  SoundGroupRegistry::GetInstance().Play(groupId, kind, positional, emitter);
}

void BattleAudio::PostItemSounds(const IItemSoundSource& holder, const EmitterRef& emitter, bool flag) {
  if (!emitter) return;
  // Rows are posted in the order the holder returns them. Null rows and rows with an empty first
  // column are skipped, so a holder may return either.
  for (const config::ConfigRow80* row : holder.GetItemSoundRows(flag))
    if (row && !row->GetColumn1().empty()) battle::Sounds::PostEvent(row->GetColumn1(), emitter);
}

}  // namespace kestrel::battle
