#include "platform/VoiceChat.h"

#include <atomic>

namespace kestrel::platform {

// Takes no lock itself: the caller must already hold mutex_, and since std::mutex is not recursive
// this must not lock it again.
void VoiceChatStandIn::Record(std::string call) { calls_.push_back(std::move(call)); }

void VoiceChatStandIn::StartSession() {
  std::lock_guard<std::mutex> lock(mutex_);
  session_ = true;
  Record("start");
}
void VoiceChatStandIn::StopSession() {
  std::lock_guard<std::mutex> lock(mutex_);
  session_ = false;
  Record("stop");
}
void VoiceChatStandIn::SetSpeaker(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  speaker_ = on;
  Record(on ? "speaker on" : "speaker off");
}
void VoiceChatStandIn::SetMicrophone(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  microphone_ = on;
  Record(on ? "mic on" : "mic off");
}
void VoiceChatStandIn::SetPlayerMuted(int64_t playerId, bool muted) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The set ignores repeats: muting 42 twice logs two lines, yet a single unmute clears it.
  if (muted)
    muted_.insert(playerId);
  else
    muted_.erase(playerId);
  Record((muted ? "mute " : "unmute ") + std::to_string(playerId));
}

std::vector<std::string> VoiceChatStandIn::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}
bool VoiceChatStandIn::sessionRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return session_;
}
bool VoiceChatStandIn::speakerOn() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return speaker_;
}
bool VoiceChatStandIn::microphoneOn() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return microphone_;
}
bool VoiceChatStandIn::IsMuted(int64_t playerId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return muted_.count(playerId) != 0;
}
void VoiceChatStandIn::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
  session_ = speaker_ = microphone_ = false;
  muted_.clear();
}

namespace {
struct Installed {
  std::mutex mutex;
  std::shared_ptr<IVoiceChat> sdk = std::make_shared<VoiceChatStandIn>();
};
Installed& I() {
  static auto* i = new Installed();  // outlives static destructors
  return *i;
}
std::atomic<int> g_generation{0};
}  // namespace

std::shared_ptr<IVoiceChat> VoiceChat::Shared() {
  std::lock_guard<std::mutex> lock(I().mutex);
  return I().sdk;
}
IVoiceChat& VoiceChat::Get() { return *Shared(); }
void VoiceChat::Install(std::shared_ptr<IVoiceChat> sdk) {
  std::lock_guard<std::mutex> lock(I().mutex);
  I().sdk = sdk ? std::move(sdk) : std::make_shared<VoiceChatStandIn>();
}
VoiceChatStandIn* VoiceChat::StandIn() { return dynamic_cast<VoiceChatStandIn*>(Shared().get()); }

int DeviceInfo::Generation() { return g_generation.load(); }
void DeviceInfo::SetGeneration(int generation) { g_generation.store(generation); }

}  // namespace kestrel::platform
