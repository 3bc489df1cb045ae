/*
 * Turns toggle changes, stored volumes and voice session events into calls of script functions.
 * SetSources has to come before Initialise, which reads the volumes and the voice flag from them
 * and fetches the functions. SetSpeaker and SetMicrophone call each other to keep the two toggles
 * consistent, and their check against the stored state ends that recursion. Join starts a
 * coroutine that calls Join again while the joined state lasts, until StopPoll ends it.
 */
#include "battle/match/VoiceChatBridge.h"

#include <string>
#include <utility>

#include "battle/match/LobbyRequests.h"
#include "battle/ports/Sounds.h"
#include "core/Log.h"
#include "core/VoiceMemberTable.h"
#include "engine/Behaviour.h"
#include "script/LuaHost.h"
#include "session/AppHooks.h"
#include "util/SettingsStore.h"
#include "util/TeamRegistry.h"

namespace kestrel::battle {

namespace {
// Indexes functions_ and kFunctionNames, so the order must stay that of the name array.
enum Function { kOnSpeaker, kOnMicrophone, kOnJoin, kOnLeave, kOnVolumeA, kOnVolumeB, kOnMemberFlag, kOnSend, kOnShutdown };
// Volumes A to D, then the two voice volumes, in the audio record.
constexpr size_t kVoiceVolumeA = 4, kVoiceVolumeB = 5;

// A missing record or a list too short for the index counts as volume 0.
float VolumeAt(const util::AudioSettings* audio, size_t i) {
  return audio && i < audio->volumes.size() ? audio->volumes[i] : 0.0f;
}
}  // namespace

util::AudioSettings* VoiceChatBridge::Audio() const { return sources_.audio ? sources_.audio() : nullptr; }

util::VoiceSettings* VoiceChatBridge::Voice() const { return sources_.voice ? sources_.voice() : nullptr; }

bool VoiceChatBridge::SpeakerOn() const {
  const util::VoiceSettings* voice = Voice();
  return voice ? voice->IsSpeakerOn() : speaker_;
}

bool VoiceChatBridge::MicrophoneOn() const {
  const util::VoiceSettings* voice = Voice();
  return voice ? voice->IsMicOn() : microphone_;
}

// The settings save a change and raise the change event themselves.
void VoiceChatBridge::StoreToggle(bool on, void (util::VoiceSettings::*store)(bool), bool VoiceChatBridge::*own) {
  // The settings keep the toggle when they exist; the bridge's own copy stands in until then.
  if (util::VoiceSettings* voice = Voice()) {
    (voice->*store)(on);
    return;
  }
  // An unchanged own value raises no event, while the settings above are handed equal values too.
  if (this->*own == on) return;
  this->*own = on;
  util::VoiceSettings::NotifyChanged();
}

void VoiceChatBridge::StoreSpeaker(bool on) { StoreToggle(on, &util::VoiceSettings::SetSpeakerOn, &VoiceChatBridge::speaker_); }

void VoiceChatBridge::StoreMicrophone(bool on) {
  StoreToggle(on, &util::VoiceSettings::SetMicOn, &VoiceChatBridge::microphone_);
}

// Volumes are cut to whole numbers on their way to the sound parameters and the scripts: a stored
// 62.8 arrives as 62.
void VoiceChatBridge::Initialise() {
  const util::AudioSettings* audio = Audio();
  // The parameters in the order the sound start-up expects: A, C, B, D.
  for (size_t i : {size_t{0}, size_t{2}, size_t{1}, size_t{3}})
    battle::Sounds::SetRtpcValue(kVolumeParameters[i], static_cast<float>(static_cast<int>(VolumeAt(audio, i))));
  std::shared_ptr<script::LuaTableRef> table = script::LuaHost::GetInstance().GetTable(kScriptTable);
  const bool hasTable = table && !table->RawTable().IsNull();
  for (int i = 0; i < 9; ++i) {
    std::shared_ptr<script::LuaFunctionRef> f = hasTable ? table->GetFunction(kFunctionNames[i]) : nullptr;
    functions_[i] = f && !f->IsNull() ? f : nullptr;
  }
  // Has to follow the function fetch and precede the two volume calls, which need both the flag
  // and the functions. Without a flag source voice counts as enabled.
  enabled_ = sources_.voiceFlag ? sources_.voiceFlag() : true;
  SetVoiceVolumeA(static_cast<int>(VolumeAt(audio, kVoiceVolumeA)));
  SetVoiceVolumeB(static_cast<int>(VolumeAt(audio, kVoiceVolumeB)));
}

void VoiceChatBridge::Call(int index, const script::LuaArgs& args) {
  if (!functions_[index]) return;
  // A failing script is logged and goes no further, so the caller still finishes its work, such as
  // storing and reporting a toggle.
  try {
    functions_[index]->Call(args);
  } catch (const std::exception& e) {
    Log::Error(std::string("Voice chat: the script function ") + kFunctionNames[index] + " failed: " + e.what());
  }
}

void VoiceChatBridge::SetVoiceVolumeA(int value) {
  if (enabled_) Call(kOnVolumeA, {value});
}

void VoiceChatBridge::SetVoiceVolumeB(int value) {
  if (enabled_) Call(kOnVolumeB, {value});
}

// Reads the toggles back, so it must run after the new value is stored.
void VoiceChatBridge::Report() { LobbyRequests::Send1036(SpeakerOn() ? 1 : 0, MicrophoneOn()); }

void VoiceChatBridge::SetSpeaker(bool on) {
  if (!enabled_ || on == SpeakerOn()) return;
  Call(kOnSpeaker, {on});
  StoreSpeaker(on);
  // The speaker is already stored as off here. If the microphone was on, SetMicrophone reports
  // both as off and the Report below sends the same state once more.
  if (!on) SetMicrophone(false);
  Report();
}

void VoiceChatBridge::SetMicrophone(bool on) {
  if (!enabled_ || on == MicrophoneOn()) return;
  // With both off, turning the microphone on first reports speaker on and microphone off, then
  // both on.
  if (on && !SpeakerOn()) SetSpeaker(true);
  StoreMicrophone(on);
  Call(kOnMicrophone, {on});
  Report();
}

void VoiceChatBridge::PushSpeakerState() { Call(kOnSpeaker, {SpeakerOn()}); }
void VoiceChatBridge::PushMicrophoneState() { Call(kOnMicrophone, {MicrophoneOn()}); }
// The stored toggle is left alone, so PushSpeakerState can later restore what the player chose.
void VoiceChatBridge::PushSpeakerOff() { Call(kOnSpeaker, {false}); }
void VoiceChatBridge::PushMicrophoneOff() { Call(kOnMicrophone, {false}); }

void VoiceChatBridge::ResetToggles() {
  StoreSpeaker(false);
  PushSpeakerState();
  StoreMicrophone(false);
  PushMicrophoneState();
}

engine::Routine VoiceChatBridge::Poll() {
  for (;;) {
    // The wait comes first because the Join that started the poll has already told the scripts.
    co_yield std::make_shared<engine::WaitForSeconds>(1.0f);
    const std::type_info* current = sources_.queueState ? sources_.queueState() : nullptr;
    // Compares the types themselves, not the pointers. Join finds the poll running and just calls
    // the script function again.
    if (current && sources_.joinedState && *current == *sources_.joinedState) Join();
  }
}

void VoiceChatBridge::Join() {
  if (!enabled_) return;
  // A poll whose host is gone died with it.
  if (poll_ && !pollHost_) poll_ = nullptr;
  if (!poll_) {
    // Without a host poll_ stays null, so the next Join tries again; the scripts are told either
    // way.
    pollHost_ = sources_.host ? sources_.host() : nullptr;
    if (engine::Behaviour* host = pollHost_.get()) {
      poll_ = host->StartCoroutine(Poll());
    } else {
      Log::Warning("Voice chat: no coroutine host; the voice state is not polled");
    }
  }
  Call(kOnJoin, {});
}

void VoiceChatBridge::StopPoll() {
  if (engine::Behaviour* host = pollHost_.get(); poll_ && host) host->StopCoroutine(poll_);
  poll_ = nullptr;
  pollHost_ = nullptr;
}

void VoiceChatBridge::Leave() {
  if (!enabled_) return;
  StopPoll();
  Call(kOnLeave, {});
}

void VoiceChatBridge::Shutdown() {
  // Leave returns early while voice is disabled, so the poll is stopped here first in any case.
  StopPoll();
  Leave();
  if (enabled_) Call(kOnShutdown, {});
}

void VoiceChatBridge::SetMemberFlag(int64_t memberId, bool flag) {
  if (!enabled_) return;
  // The scripts get the id as decimal text: member 42 arrives as "42".
  Call(kOnMemberFlag, {std::to_string(memberId), flag});
  // The team entry and the voice member are updated independently; a missing one is skipped.
  if (util::TeamRegistry* registry = session::AppHooks::TeamRegistry()) {
    if (std::shared_ptr<util::TeamEntry> entry = registry->FindEntry(memberId)) entry->voiceFlag = flag;
  }
  if (VoiceMemberTable* members = sources_.members ? sources_.members() : nullptr) {
    if (VoiceMember* member = members->Get(memberId)) member->SetMutedByMe(flag);
  }
}

void VoiceChatBridge::Send(const script::LuaValue& object) {
  if (enabled_) Call(kOnSend, {object});
}

// The sources and the stored voice settings stay. Initialise has to run again before script calls
// have an effect.
void VoiceChatBridge::Reset() {
  StopPoll();
  for (auto& f : functions_) f.reset();
  enabled_ = true;
  speaker_ = microphone_ = false;
}

}  // namespace kestrel::battle
