#pragma once
// What the core's voice-chat plumbing asks of the voice chat controller. The
// controller lives in a higher layer and hands itself in when it creates the
// application event queue.

#include <cstdint>

namespace kestrel {

class IVoiceChatPort {
 public:
  virtual ~IVoiceChatPort() = default;
  virtual void StartVoiceSession() = 0;
  virtual void SetSpeakerOn(bool on) = 0;
  virtual void SetMicOn(bool on) = 0;
  /// Also records the choice in the voice member table.
  virtual void SetPlayerMuted(int64_t playerId, bool muted) = 0;
  virtual void ResetVoiceSession() = 0;
  /// Reports the speaker or microphone off to the voice scripts.
  virtual void PauseSpeaker() = 0;
  virtual void PauseMic() = 0;
  /// Reports the stored toggles again.
  virtual void ResumeSpeaker() = 0;
  virtual void ResumeMic() = 0;
  /// Applies the stored speaker and microphone toggles again (on joining a channel).
  virtual void ReapplyStoredToggles() = 0;
};

}  // namespace kestrel
