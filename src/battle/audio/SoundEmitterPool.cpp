/*
 * Lends sound emitters from a stack of idle ones and takes them back for reuse. Each lease is a
 * record whose key is the only way back to its emitter: Add fills the lease, GetEmitter reads it
 * and Remove recycles it. TimedEmitters adds a timer that ends the lease.
 */
#include "battle/audio/SoundEmitterPool.h"

#include "battle/audio/BattleAudio.h"
#include "core/DelayedAction.h"

namespace kestrel::battle {

void SoundEmitterPool::Init() {
  AutoIdRecordService::Init();
  Prewarm();
}

void SoundEmitterPool::Release() {
  DestroyAll();
  AutoIdRecordService::Release();
}

void SoundEmitterPool::Prewarm() {
  if (root_) return;  // started already: a second Init makes no more
  // The root has to exist before the loop, since CreateEmitter parents an emitter only when there
  // is a root.
  root_ = engine::GameObject::Create(kRootName);
  engine::Object::DontDestroyOnLoad(root_);
  for (int i = 0; i < advance_; ++i) idle_.push_back(CreateEmitter());
}

EmitterRef SoundEmitterPool::CreateEmitter() {
  EmitterRef emitter = engine::GameObject::Create("SoundEmitter");
  // Binding happens once per object, at creation, so a recycled emitter keeps its sound engine
  // registration from lease to lease.
  BattleAudio::BindEmitter(emitter);
  if (root_) emitter->transform()->SetParent(root_->transform(), true);
  return emitter;
}

EmitterRef SoundEmitterPool::Take() {
  while (!idle_.empty()) {
    EmitterRef e = idle_.back();
    idle_.pop_back();
    // An idle emitter may have been destroyed meanwhile; its empty handle is dropped and the next
    // one tried.
    if (e) return e;
  }
  return CreateEmitter();
}

void SoundEmitterPool::Recycle(const EmitterRef& emitter) {
  if (!emitter) return;
  emitter->SetActive(false);
  idle_.push_back(emitter);
}

void SoundEmitterPool::DestroyAll() {
  for (const EmitterRef& e : idle_)
    if (engine::GameObject* go = e.get()) engine::Object::DestroyImmediate(go);
  idle_.clear();
  if (engine::GameObject* root = root_.get()) engine::Object::DestroyImmediate(root);
  // Clearing the root lets a later Init prewarm the pool again.
  root_ = nullptr;
}

int32_t SoundEmitterPool::Add(const AddRequest& request) {
  const int32_t key = AutoIdRecordService::Add(EmitterLease{request.Target, nullptr});
  Entry* entry = nullptr;
  // The new lease has no emitter yet. Updating it at once lets GetEmitter return one straight
  // after Add, which Acquire relies on.
  if (TryGet(key, entry)) UpdateEntry(entry->RecordValue);
  return key;
}

void SoundEmitterPool::Remove(const int32_t& key) {
  const int32_t id = key;
  Entry* entry = nullptr;
  // The emitter is recycled first, because removing the record drops the lease that holds it.
  if (TryGet(id, entry)) Recycle(entry->RecordValue.Emitter);
  AutoIdRecordService::Remove(id);
}

EmitterRef SoundEmitterPool::GetEmitter(int32_t key) const {
  Entry* entry = nullptr;
  return TryGet(key, entry) ? entry->RecordValue.Emitter : nullptr;
}

void SoundEmitterPool::UpdateEntry(EmitterLease& entry) {
  if (!entry.Emitter) {
    entry.Emitter = Take();
    entry.Emitter->SetActive(true);
  }
  // With no target, or once the target is gone, the emitter stays where it last was.
  if (engine::GameObject* target = entry.Target.get())
    entry.Emitter->transform()->SetPosition(target->transform()->position());
}

EmitterRef TimedEmitters::Acquire(const EmitterRef& target, float lifetime) {
  auto& pool = SoundEmitterPool::GetInstance();
  const int32_t key = pool.Add(SoundEmitterPool::AddRequest{target});
  IntTimerService::GetInstance().Schedule(lifetime, &TimedEmitters::ReleaseLease, key);
  return pool.GetEmitter(key);
}

void TimedEmitters::ReleaseLease(int32_t key) { SoundEmitterPool::GetInstance().Remove(key); }

}  // namespace kestrel::battle
