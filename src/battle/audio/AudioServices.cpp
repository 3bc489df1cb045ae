/*
 * Carries out the audio requests of battle code: events, switches, parameters, announcements,
 * grouped sounds and trigger volumes. Simple requests go straight to the sound layer, while
 * placements, parameter commands and switch commands wait in throttled queues whose Process
 * methods do the work. The emitter holders make their objects on demand and must unregister them
 * from the sound engine before destroying them. The remaining services keep state between calls:
 * the announcement playing and the one waiting, the plays still running, and the lists of volumes
 * and members.
 */
#include "battle/audio/AudioServices.h"

#include <algorithm>

#include "battle/BattleManager.h"
#include "battle/audio/BattleAudio.h"
#include "battle/ports/Sounds.h"
#include "core/TimerService.h"
#include "engine/Time.h"
#include "platform/SoundEngine.h"

namespace kestrel::battle {

uint32_t PlayRequestService::Play(const Request& request) {
  if (request.EventId == 0 || !request.Emitter) return 0;
  return battle::Sounds::PostEventById(request.EventId, request.Emitter);
}

void SwitchRequestService::Set(const Request& request) {
  if (!request.Emitter) return;
  battle::Sounds::SetSwitch(static_cast<uint32_t>(request.GroupId), static_cast<uint32_t>(request.StateId),
                            request.Emitter);
}

void ParameterRequestService::Set(const Request& request) {
  battle::Sounds::SetRtpcValue(static_cast<uint32_t>(request.ParameterId), request.Value, request.Emitter);
}

// Makes the emitter ahead of its first sound; GetEmitter would otherwise make it then, and makes a
// new one if asked after Release.
void DefaultEmitterHolder::Init() { GetEmitter(); }

void DefaultEmitterHolder::Release() {
  if (engine::GameObject* go = emitter_.get()) {
    // The sound engine knows the emitter by its instance id, which has to be read while the object
    // still lives.
    platform::SoundEngine::Get().UnregisterEmitter(go->GetInstanceID());
    engine::Object::DestroyImmediate(go);
  }
  emitter_ = nullptr;
}

EmitterRef DefaultEmitterHolder::GetEmitter() {
  if (!emitter_) {
    emitter_ = engine::GameObject::Create(kName);
    engine::Object::DontDestroyOnLoad(emitter_);
    BattleAudio::BindEmitter(emitter_);
  }
  return emitter_;
}

void BattleEmitterPool::Init() {
  ThrottledQueue::Init();
  queue_.clear();
  if (!root_) {
    root_ = engine::GameObject::Create(kRootName);
    if (rootParent_)
      root_->transform()->SetParent(rootParent_, true);
    else
      engine::Object::DontDestroyOnLoad(root_);
  }
  // Slots made before the root existed move under it.
  for (auto& [type, slot] : slots_)
    if (slot.Object) slot.Object->transform()->SetParent(root_->transform(), true);
  for (int32_t type = 1; type <= kTypeCount; ++type)
    if (Slot* slot = GetOrCreateSlot(type)) BattleAudio::RegisterEmitter(slot->Object, true);
}

BattleEmitterPool::Slot* BattleEmitterPool::GetOrCreateSlot(int32_t type) {
  if (type < 1 || type > kTypeCount) return nullptr;
  auto it = slots_.find(type);
  // A slot whose object was destroyed elsewhere does not count as present and is filled again
  // below, in the same map entry, so slot pointers stay valid until Release.
  if (it != slots_.end() && it->second.Object) return &it->second;
  EmitterRef object = engine::GameObject::Create(kSlotPrefix + std::to_string(type));
  if (root_) object->transform()->SetParent(root_->transform(), true);
  BattleAudio::BindEmitter(object);
  Slot& slot = slots_[type];
  slot = Slot{type, 0, object, std::numeric_limits<float>::max()};
  return &slot;
}

EmitterRef BattleEmitterPool::GetEmitterObject(int32_t type) {
  Slot* slot = GetOrCreateSlot(type);
  return slot ? slot->Object : nullptr;
}

void BattleEmitterPool::Update() {
  // The distances restart before the queue runs. Without this, a source that was once close would
  // keep turning away all farther ones, even after it had gone silent.
  for (auto& [type, slot] : slots_) slot.BestDistance = std::numeric_limits<float>::max();
  ThrottledQueue::Update();
}

void BattleEmitterPool::Process(EmitterPlacement& request) {
  Slot* slot = GetOrCreateSlot(request.Type);
  if (!slot) return;
  // Without a battle manager or a camera, distances are measured from the world origin.
  engine::Vector3 camera{};
  if (BattleManager* manager = BattleManager::GetInstance())
    if (engine::Transform* t = manager->GetCameraTransform().get()) camera = t->position();
  const engine::Vector3 d = request.Position - camera;
  const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
  // With the camera at the origin, a request at (3, 0, 4) scores 25, so a later one at (0, 6, 0)
  // with 36 is refused. On a tie the earlier request keeps the emitter.
  if (squared >= slot->BestDistance) return;
  slot->BestDistance = squared;
  if (engine::GameObject* go = slot->Object.get()) go->transform()->SetPosition(request.Position);
}

void BattleEmitterPool::Release() {
  for (auto& [type, slot] : slots_) {
    if (engine::GameObject* go = slot.Object.get()) {
      BattleAudio::UnregisterEmitter(slot.Object);
      platform::SoundEngine::Get().UnregisterEmitter(go->GetInstanceID());
      engine::Object::DestroyImmediate(go);
    }
  }
  slots_.clear();
  // The root goes last, after each slot's object has been unregistered and destroyed on its own.
  if (engine::GameObject* go = root_.get()) engine::Object::DestroyImmediate(go);
  root_ = nullptr;
  queue_.clear();
}

void RtpcCommandQueue::Process(RtpcCommand& command) {
  const auto id = static_cast<uint32_t>(command.ParameterId);
  if (command.Target)
    battle::Sounds::SetObjectRtpcValue(id, command.Value, command.Target);
  else
    battle::Sounds::SetRtpcValue(id, command.Value);
}

void SwitchCommandQueue::Process(SwitchCommand& command) {
  SwitchRequestService::GetInstance().Set({command.GroupId, command.StateId, command.Target});
}

void AnnouncementQueue::Announce(const Request& request) {
  if (current_) {
    // With a pending request of 3 seconds, one of 2 seconds is dropped, while one of 3 or more
    // takes its place. The announcement that is playing is never cut short.
    if (pending_ && pending_->Duration > request.Duration) return;
    pending_ = request;
    return;
  }
  current_ = request;
  PlayCurrent();
}

void AnnouncementQueue::PlayCurrent() {
  if (!current_) return;
  BattleAudio::PlayOnDefault(static_cast<uint32_t>(current_->EventId));
  // The duration comes from the request, not from the sound itself. The timer id is kept so that
  // Clear can cancel the callback.
  timer_ = TimerService::GetInstance().Schedule(current_->Duration, [this] { Finished(); });
}

void AnnouncementQueue::Finished() {
  timer_ = 0;
  // With nothing pending, the current request becomes empty too, PlayCurrent returns at once and
  // the next Announce plays directly.
  current_ = pending_;
  pending_.reset();
  PlayCurrent();
}

void AnnouncementQueue::Clear() {
  if (timer_) TimerService::GetInstance().Cancel(timer_);
  timer_ = 0;
  current_.reset();
  pending_.reset();
}

void SoundGroupRegistry::Play(int32_t groupId, int kind, bool positional, const EmitterRef& emitter) {
  auto it = tables_.find(groupId);
  if (it != tables_.end()) {
    // Entries are built separately for each pair of kind and positional flag, on the first play
    // that needs them.
    if (!it->second->HasEntries(kind, positional)) it->second->BuildEntries(kind, positional);
    it->second->PlayEntries(kind, positional, emitter);
    return;
  }
  // A new key's table joins the registry only once it has been built and played.
  auto table = std::make_unique<SoundGroupTable>(groupId);
  table->BuildEntries(kind, positional);
  table->PlayEntries(kind, positional, emitter);
  tables_.emplace(groupId, std::move(table));
}

SoundGroupTable* SoundGroupRegistry::Find(int32_t groupId) {
  auto it = tables_.find(groupId);
  return it == tables_.end() ? nullptr : it->second.get();
}

void SoundGroupRegistry::ClearAll() {
  // The table objects stay in the map, so pointers obtained from Find remain valid.
  for (auto& [id, table] : tables_) table->Clear();
}

int32_t ValuedPlayService::Add(const ValuedPlay& play) {
  ValuedPlay copy = play;
  // The event starts before the record is stored, so the record already carries the playing id
  // that End needs to stop it.
  copy.PlayingId = BattleAudio::Play(play.EventId, play.Emitter);
  return AutoIdRecordService::Add(copy);
}

void ValuedPlayService::Visit(Entry& entry) {
  if (!entry.RecordValue.Emitter) End(entry.RecordId);
}

bool ValuedPlayService::End(int32_t id) {
  Entry* entry = nullptr;
  if (!TryGet(id, entry)) return false;
  // The play is copied because Remove drops the record that entry points to. Since the record is
  // gone before the callback runs, a callback that calls End with the same id gets false and does
  // not run twice.
  ValuedPlay play = entry->RecordValue;
  Remove(id);
  // Only the stop depends on a playing id and on sound being on; the callback runs either way, so
  // the caller gets its value back.
  if (play.PlayingId != 0 && battle::Sounds::SoundOn()) platform::SoundEngine::Get().StopPlaying(play.PlayingId);
  if (play.Callback) play.Callback(id, play.Value);
  return true;
}

void VolumeRegistry::Release() {
  volumes_.clear();
  members_.clear();
}

void VolumeRegistry::AddVolume(ITriggerVolume* volume) {
  if (!volume || std::find(volumes_.begin(), volumes_.end(), volume) != volumes_.end()) return;
  volumes_.push_back(volume);
  // Offer must not add or remove members here, since that would change the list during the loop.
  for (IVolumeMember* m : members_) volume->Offer(m);
}

void VolumeRegistry::RemoveVolume(ITriggerVolume* volume) {
  // The registry holds plain pointers and does not own them, so a volume must be removed before it
  // is destroyed. The same holds for members.
  volumes_.erase(std::remove(volumes_.begin(), volumes_.end(), volume), volumes_.end());
}

void VolumeRegistry::Reregister(ITriggerVolume* volume) {
  // AddVolume ignores a volume that is already listed, so the removal is what makes every member
  // be offered again. The volume also moves to the end of the list.
  RemoveVolume(volume);
  AddVolume(volume);
}

void VolumeRegistry::AddMember(IVolumeMember* member) {
  if (!member || std::find(members_.begin(), members_.end(), member) != members_.end()) return;
  members_.push_back(member);
  // Together with the loop in AddVolume, this brings each pair together whichever side is
  // registered first.
  for (ITriggerVolume* v : volumes_) v->Offer(member);
}

void VolumeRegistry::RemoveMember(IVolumeMember* member) {
  members_.erase(std::remove(members_.begin(), members_.end(), member), members_.end());
}

}  // namespace kestrel::battle
