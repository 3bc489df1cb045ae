#pragma once
// The voice chat controller: keeps the local speaker and microphone toggles
// and drives the voice SDK (platform::VoiceChat) for the application's voice
// events. Turning the speaker off also turns the microphone off; turning the
// microphone on while the speaker is off turns the speaker on first. Pausing
// reports both outputs off without forgetting the toggles, resuming applies
// them again. A mute is also recorded in the room's voice member table.
//
// Every operation does nothing while the controller is not enabled (the
// start-up enables it once the voice backend is installed). Main thread only.

#include <cstdint>
#include <functional>

#include "core/Singleton.h"
#include "core/VoiceChatPort.h"

namespace kestrel {
class VoiceMemberTable;
}

namespace kestrel::battle {

class VoiceChatController final : public Singleton<VoiceChatController>, public IVoiceChatPort {
 public:
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }
  /// The room's member table, where mutes are recorded (may be null).
  void SetMemberTable(VoiceMemberTable* table) { members_ = table; }

  void StartVoiceSession() override;
  void SetSpeakerOn(bool on) override;
  void SetMicOn(bool on) override;
  void SetPlayerMuted(int64_t playerId, bool muted) override;
  void ResetVoiceSession() override;
  void PauseSpeaker() override;
  void PauseMic() override;
  void ResumeSpeaker() override;
  void ResumeMic() override;
  void ReapplyStoredToggles() override;

  bool SpeakerOn() const { return speaker_; }
  bool MicOn() const { return mic_; }
  bool SessionRunning() const { return session_; }
  /// Raised after a toggle changed (the voice settings panel refreshes).
  void SetSettingsChanged(std::function<void()> changed) { changed_ = std::move(changed); }

 private:
  friend class Singleton<VoiceChatController>;
  VoiceChatController() = default;
  void Changed();

  bool enabled_ = false;
  bool session_ = false;
  bool speaker_ = false;
  bool mic_ = false;
  VoiceMemberTable* members_ = nullptr;
  std::function<void()> changed_;
};

}  // namespace kestrel::battle
