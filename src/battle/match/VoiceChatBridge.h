#pragma once
// Voice chat is run by the scripts (they drive the voice SDK); the bridge ties
// the player's stored audio settings, the speaker and microphone toggles and
// the application's voice events to the functions of the scripts' VoiceChat
// table. It applies the stored volumes at start-up, keeps the toggles
// consistent (the microphone is never on while the speaker is off), reports
// each toggle change to the lobby (request 1036: bit 1 speaker, bit 2
// microphone), polls every second while the event queue is in the joined
// state to announce the voice state again, and forwards member flags.
//
// While the settings asset's voice flag is off every operation but the
// stored-state pushes, ResetToggles and stopping the poll does nothing. It is
// the event queue's voice port. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "core/Singleton.h"
#include "core/VoiceChatPort.h"
#include "engine/Coroutine.h"
#include "script/LuaRefs.h"

namespace kestrel {
class VoiceMemberTable;
}
namespace kestrel::engine {
class Behaviour;
}
namespace kestrel::util {
struct AudioSettings;
class VoiceSettings;
}

namespace kestrel::battle {

class VoiceChatBridge final : public Singleton<VoiceChatBridge>, public IVoiceChatPort {
 public:
  static constexpr const char* kScriptTable = "VoiceChat";
  static constexpr const char* kFunctionNames[9] = {"OnSpeaker", "OnMicrophone", "OnJoin",   "OnLeave",   "OnVolumeA",
                                                    "OnVolumeB", "OnMemberFlag", "OnSend", "OnShutdown"};
  /// The sound game parameters of the four volumes, A to D.
  static constexpr uint32_t kVolumeParameters[4] = {2546141212u, 2256065493u, 363586377u, 553353250u};

  /// What the start-up hands over: the stored audio record, the settings
  /// asset's voice flag, the coroutine host of the poll, the type of the event
  /// queue's current state and that of its joined state.
  struct Sources {
    std::function<util::AudioSettings*()> audio;
    /// The player's voice switches: the toggles are read and written through
    /// them, so a change is saved and their listeners hear of it.
    std::function<util::VoiceSettings*()> voice;
    std::function<bool()> voiceFlag;
    std::function<engine::Behaviour*()> host;
    std::function<const std::type_info*()> queueState;
    const std::type_info* joinedState = nullptr;
    /// Where a member's mute is also recorded (may be null).
    std::function<VoiceMemberTable*()> members;
  };
  void SetSources(Sources sources) { sources_ = std::move(sources); }

  /// Start-up: the volumes onto their sound parameters, the script functions, the voice flag, the voice volumes.
  void Initialise();

  void SetVoiceVolumeA(int value);
  void SetVoiceVolumeB(int value);
  void SetSpeaker(bool on);
  void SetMicrophone(bool on);
  void PushSpeakerState();
  void PushMicrophoneState();
  void PushSpeakerOff();
  void PushMicrophoneOff();
  /// Both toggles off and pushed (no report).
  void ResetToggles();
  /// Starts the poll when not running, then tells the scripts.
  void Join();
  void Leave();
  void Shutdown();
  void SetMemberFlag(int64_t memberId, bool flag);
  void Send(const script::LuaValue& object);
  bool IsEnabled() const { return enabled_; }
  bool PollRunning() const { return static_cast<bool>(poll_); }
  bool SpeakerOn() const;
  bool MicrophoneOn() const;
  /// Forgets the functions and the poll, enabled again (tests and restarts).
  void Reset();

  // The event queue's voice port.
  void StartVoiceSession() override { Join(); }
  void SetSpeakerOn(bool on) override { SetSpeaker(on); }
  void SetMicOn(bool on) override { SetMicrophone(on); }
  void SetPlayerMuted(int64_t playerId, bool muted) override { SetMemberFlag(playerId, muted); }
  void ResetVoiceSession() override { Shutdown(); }
  void PauseSpeaker() override { PushSpeakerOff(); }
  void PauseMic() override { PushMicrophoneOff(); }
  void ResumeSpeaker() override { PushSpeakerState(); }
  void ResumeMic() override { PushMicrophoneState(); }
  void ReapplyStoredToggles() override {
    PushSpeakerState();
    PushMicrophoneState();
  }

 private:
  friend class Singleton<VoiceChatBridge>;
  VoiceChatBridge() = default;
  void Call(int index, const script::LuaArgs& args);
  void Report();
  void StopPoll();
  engine::Routine Poll();
  util::AudioSettings* Audio() const;
  util::VoiceSettings* Voice() const;
  void StoreSpeaker(bool on);
  void StoreMicrophone(bool on);
  void StoreToggle(bool on, void (util::VoiceSettings::*store)(bool), bool VoiceChatBridge::*own);

  Sources sources_;
  std::shared_ptr<script::LuaFunctionRef> functions_[9];
  bool enabled_ = true;
  engine::CoroutinePtr poll_;
  // Weak: the host may be destroyed (a restarted client) while the bridge, a singleton, lives on.
  engine::Ref<engine::Behaviour> pollHost_;
  // The toggles when no voice settings are given.
  bool speaker_ = false, microphone_ = false;
};

}  // namespace kestrel::battle
