#include "ui/AudioHelper.h"

#include "core/Log.h"
#include "platform/SoundEngine.h"

namespace kestrel::ui {
namespace {
std::function<bool()>& Switch() {
  static auto* f = new std::function<bool()>();
  return *f;
}
}  // namespace

void AudioHelper::SetSoundSwitch(std::function<bool()> isOn) { Switch() = std::move(isOn); }

bool AudioHelper::SoundOn() { return !Switch() || Switch()(); }

uint32_t AudioHelper::PostEvent(std::string_view name, const engine::Ref<engine::GameObject>& emitter) {
  if (name.empty()) return 0;
  return PostEventById(platform::SoundIdFromName(name), emitter);
}

int AudioHelper::LoadBank(std::string_view bankName, int memoryPool, uint32_t* bankId) {
  (void)memoryPool;  // one pool in the stand-in
  if (!SoundOn()) {
    if (bankId) *bankId = 0;
    return kBankLoaded;
  }
  return platform::SoundEngine::Get().LoadBank(bankName, bankId);
}

bool AudioHelper::UnloadBank(uint32_t bankId) {
  if (!SoundOn()) return false;
  return platform::SoundEngine::Get().UnloadBank(bankId);
}

void AudioHelper::SetSwitch(uint32_t groupId, uint32_t stateId, const engine::Ref<engine::GameObject>& emitter) {
  if (!SoundOn()) return;
  if (engine::GameObject* go = emitter.get()) platform::SoundEngine::Get().SetSwitch(groupId, stateId, go->GetInstanceID());
}

void AudioHelper::SetRtpcValue(uint32_t parameterId, float value, const engine::Ref<engine::GameObject>& emitter) {
  if (!SoundOn()) return;
  engine::GameObject* go = emitter.get();
  platform::SoundEngine::Get().SetRtpcValue(parameterId, value,
                                            go ? std::optional<int64_t>(go->GetInstanceID()) : std::nullopt);
}

uint32_t AudioHelper::PostEventById(uint32_t eventId, const engine::Ref<engine::GameObject>& emitter) {
  if (eventId == 0 || !SoundOn()) return 0;
  engine::GameObject* go = emitter.get();
  if (!go) {
    Log::ErrorFormat("sound event {0} has no emitter object", eventId);
    return 0;
  }
  return platform::SoundEngine::Get().PostEvent(eventId, go->GetInstanceID());
}

}  // namespace kestrel::ui
