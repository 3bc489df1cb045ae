/*
 * Guards calls to the sound engine with the sound switch and turns object references into instance
 * ids, which serve as emitter ids throughout. Switch() and ObjectParameterSwitch() hold the
 * installed predicates; they are asked anew on each guarded call, so a changed setting counts from
 * the next call on. LoadBankAsync alone among the engine calls does without the check.
 */
#include "ui/AudioHelper.h"

#include <memory>
#include <optional>

#include "core/Log.h"
#include "platform/SoundEngine.h"

namespace kestrel::ui {
namespace {
// Never deleted, so the switch can still be read while other static objects are destroyed at exit.
std::function<bool()>& Switch() {
  static auto* f = new std::function<bool()>();
  return *f;
}

/// Holds the action of one asynchronous bank load until the engine reports it.
struct BankLoadCompletion {
  std::function<void()> action;
  // The result is dropped: the action runs for a failed load as well.
  void Callback(int /*result*/) const {
    if (action) action();
  }
};
}  // namespace

void AudioHelper::SetSoundSwitch(std::function<bool()> isOn) { Switch() = std::move(isOn); }

// Calling an empty std::function throws, so the test for an installed predicate comes first.
bool AudioHelper::SoundOn() { return !Switch() || Switch()(); }

namespace {
std::function<bool()>& ObjectParameterSwitch() {
  static std::function<bool()> isOn;
  return isOn;
}
}  // namespace

void AudioHelper::SetObjectParameterSwitch(std::function<bool()> isOn) { ObjectParameterSwitch() = std::move(isOn); }

bool AudioHelper::ObjectParametersOn() { return !ObjectParameterSwitch() || ObjectParameterSwitch()(); }

void AudioHelper::RegisterGameObject(const engine::Ref<engine::GameObject>& object) {
  if (!SoundOn()) return;
  if (engine::GameObject* go = object.get()) platform::SoundEngine::Get().RegisterEmitter(go->GetInstanceID(), go->name());
}

uint32_t AudioHelper::PostEvent(std::string_view name, const engine::Ref<engine::GameObject>& emitter) {
  if (name.empty()) return 0;
  return PostEventById(platform::SoundIdFromName(name), emitter);
}

uint32_t AudioHelper::PostEventById(uint32_t eventId, const engine::Ref<engine::GameObject>& emitter) {
  // The switch is tested before the emitter, so a missing emitter is logged only while sound is
  // on.
  if (eventId == 0 || !SoundOn()) return 0;
  engine::GameObject* go = emitter.get();
  if (!go) {
    Log::ErrorFormat("sound event {0} has no emitter object", eventId);
    return 0;
  }
  return platform::SoundEngine::Get().PostEvent(eventId, go->GetInstanceID());
}

int AudioHelper::SetSwitch(uint32_t groupId, uint32_t stateId, const engine::Ref<engine::GameObject>& emitter) {
  if (!SoundOn()) return 0;
  engine::GameObject* go = emitter.get();
  if (!go) return kFail;
  platform::SoundEngine::Get().SetSwitch(groupId, stateId, go->GetInstanceID());
  return kSuccess;
}

int AudioHelper::SetObjectRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& object) {
  // With either switch off the answer is 0 even for a null object; kFail needs both on.
  if (!SoundOn() || !ObjectParametersOn()) return 0;
  engine::GameObject* go = object.get();
  if (!go) return kFail;
  platform::SoundEngine::Get().SetRtpcValue(parameterId, value, go->GetInstanceID());
  return kSuccess;
}

int AudioHelper::SetRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& emitter) {
  if (!SoundOn()) return 0;
  engine::GameObject* go = emitter.get();
  // A null emitter does not fail here as in the two setters above: it widens the change to the
  // global value.
  platform::SoundEngine::Get().SetRtpcValue(parameterId, value,
                                            go ? std::optional<int64_t>(go->GetInstanceID()) : std::nullopt);
  return kSuccess;
}

void AudioHelper::StopAllOnObject(const engine::Ref<engine::GameObject>& object) {
  if (!SoundOn()) return;
  if (engine::GameObject* go = object.get()) platform::SoundEngine::Get().StopAllOnObject(go->GetInstanceID());
}

void AudioHelper::StopAll() {
  // With the switch off this stops nothing, so sounds already playing have to be stopped before it
  // goes off.
  if (SoundOn()) platform::SoundEngine::Get().StopAll();
}

void AudioHelper::StopPlayingId(uint32_t playingId) {
  if (SoundOn()) platform::SoundEngine::Get().StopPlaying(playingId);
}

int AudioHelper::LoadBank(std::string_view bankName, int memoryPool, uint32_t* bankId) {
  (void)memoryPool;  // one pool in the stand-in
  // Cleared before the switch test, so the caller reads 0 and not a stale id when nothing is
  // loaded.
  if (bankId) *bankId = 0;
  if (!SoundOn()) return kBankLoaded;
  return platform::SoundEngine::Get().LoadBank(bankName, bankId);
}

int AudioHelper::LoadBankById(uint32_t bankId, int memoryPool) {
  (void)memoryPool;
  if (!SoundOn()) return kBankLoaded;
  return platform::SoundEngine::Get().LoadBankById(bankId);
}

int AudioHelper::LoadBankAsync(std::string_view bankName, int memoryPool, std::function<void()> done) {
  (void)memoryPool;
  // Copies of the callback share this one object, which keeps the action alive until the last copy
  // is gone.
  auto completion = std::make_shared<BankLoadCompletion>();
  completion->action = std::move(done);
  return platform::SoundEngine::Get().LoadBankAsync(bankName,
                                                    [completion](int result) { completion->Callback(result); });
}

int AudioHelper::UnloadBank(uint32_t bankId) {
  if (!SoundOn()) return 0;
  return platform::SoundEngine::Get().UnloadBank(bankId) ? kSuccess : kFail;
}

}  // namespace kestrel::ui
