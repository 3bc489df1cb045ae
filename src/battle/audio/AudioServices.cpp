#include "battle/audio/AudioServices.h"

#include <algorithm>

#include "battle/BattleManager.h"
#include "battle/audio/BattleAudio.h"
#include "core/TimerService.h"
#include "engine/Time.h"
#include "platform/SoundEngine.h"
#include "ui/AudioHelper.h"

namespace kestrel::battle {

uint32_t PlayRequestService::Play(const Request& request) {
  if (request.EventId == 0 || !request.Emitter) return 0;
  return ui::AudioHelper::PostEventById(request.EventId, request.Emitter);
}

void SwitchRequestService::Set(const Request& request) {
  if (!request.Emitter) return;
  ui::AudioHelper::SetSwitch(static_cast<uint32_t>(request.GroupId), static_cast<uint32_t>(request.StateId),
                             request.Emitter);
}

void ParameterRequestService::Set(const Request& request) {
  ui::AudioHelper::SetRtpcValue(static_cast<uint32_t>(request.ParameterId), request.Value, request.Emitter);
}

void DefaultEmitterHolder::Init() { GetEmitter(); }

void DefaultEmitterHolder::Release() {
  PlacedEmitterService::GetInstance().Clear();
  if (engine::GameObject* go = emitter_.get()) {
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

void PlacedEmitterService::ResetNearest() { nearest_.fill(std::numeric_limits<float>::max()); }

void PlacedEmitterService::Clear() {
  emitters_.fill(nullptr);
  ResetNearest();
}

EmitterRef PlacedEmitterService::GetEmitter(int32_t key) {
  if (key < 1 || key > kCount) return nullptr;
  EmitterRef& slot = emitters_[key - 1];
  if (!slot) {
    EmitterRef root = DefaultEmitterHolder::GetInstance().GetEmitter();
    slot = engine::GameObject::Create("PlacedSoundEmitter" + std::to_string(key));
    slot->transform()->SetParent(root->transform(), true);
    BattleAudio::BindEmitter(slot);
  }
  return slot;
}

void PlacedEmitterService::Place(const Request& request) {
  EmitterRef emitter = GetEmitter(request.Key);
  if (!emitter) return;
  if (frame_ != engine::Time::frameCount()) {
    frame_ = engine::Time::frameCount();
    ResetNearest();
  }
  const engine::Vector3 at{request.X, request.Y, request.Z};
  engine::Vector3 camera{};
  if (BattleManager* manager = BattleManager::GetInstance())
    if (engine::Transform* t = manager->GetCameraTransform().get()) camera = t->position();
  const float d = engine::Vector3::Distance(at, camera);
  float& nearest = nearest_[request.Key - 1];
  if (d >= nearest) return;
  nearest = d;
  emitter->transform()->SetPosition(at);
}

int32_t EmitterRegistry::GetId(const EmitterRecord& record) {
  engine::GameObject* go = record.Emitter.get();
  return go ? go->GetInstanceID() : 0;
}

void AnnouncementService::Announce(const Request& request) {
  if (!playing_) {
    Start(request);
    return;
  }
  if (hasPending_ && pending_.Priority > request.Priority) return;
  pending_ = request;
  hasPending_ = true;
}

void AnnouncementService::Start(const Request& request) {
  playing_ = true;
  BattleAudio::PlayOnDefault(static_cast<uint32_t>(request.EventId));
  timer_ = TimerService::GetInstance().Schedule(request.Duration, [this] { Finished(); });
}

void AnnouncementService::Finished() {
  playing_ = false;
  timer_ = 0;
  if (!hasPending_) return;
  hasPending_ = false;
  Start(pending_);
}

void AnnouncementService::Clear() {
  if (timer_) TimerService::GetInstance().Cancel(timer_);
  timer_ = 0;
  playing_ = hasPending_ = false;
}

void SoundGroupService::Play(int32_t groupId, int kind, bool positional, const EmitterRef& emitter) {
  std::unique_ptr<SoundGroupTable>& table = tables_[groupId];
  if (!table) table = std::make_unique<SoundGroupTable>(groupId);
  if (!table->HasEntries(kind, positional)) table->BuildEntries(kind, positional);
  table->PlayEntries(kind, positional, emitter);
}

SoundGroupTable* SoundGroupService::Find(int32_t groupId) {
  auto it = tables_.find(groupId);
  return it == tables_.end() ? nullptr : it->second.get();
}

void SoundGroupService::Clear() {
  for (auto& [id, table] : tables_) table->Clear();
}

int32_t ValuedPlayService::Add(const ValuedPlay& play) {
  ValuedPlay copy = play;
  copy.PlayingId = BattleAudio::Play(play.EventId, play.Emitter);
  return AutoIdRecordService::Add(copy);
}

void ValuedPlayService::Visit(Entry& entry) {
  if (!entry.RecordValue.Emitter) End(entry.RecordId);
}

bool ValuedPlayService::End(int32_t id) {
  Entry* entry = nullptr;
  if (!TryGet(id, entry)) return false;
  ValuedPlay play = entry->RecordValue;
  Remove(id);
  if (play.PlayingId != 0 && ui::AudioHelper::SoundOn()) platform::SoundEngine::Get().StopPlaying(play.PlayingId);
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
  for (IVolumeMember* m : members_) volume->Offer(m);
}

void VolumeRegistry::RemoveVolume(ITriggerVolume* volume) {
  volumes_.erase(std::remove(volumes_.begin(), volumes_.end(), volume), volumes_.end());
}

void VolumeRegistry::Reregister(ITriggerVolume* volume) {
  RemoveVolume(volume);
  AddVolume(volume);
}

void VolumeRegistry::AddMember(IVolumeMember* member) {
  if (!member || std::find(members_.begin(), members_.end(), member) != members_.end()) return;
  members_.push_back(member);
  for (ITriggerVolume* v : volumes_) v->Offer(member);
}

void VolumeRegistry::RemoveMember(IVolumeMember* member) {
  members_.erase(std::remove(members_.begin(), members_.end(), member), members_.end());
}

}  // namespace kestrel::battle
