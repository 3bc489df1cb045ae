/*
 * Passes speaker, microphone, mute and session requests to the voice SDK and remembers the two
 * toggles. The setters act only on a change, while pause and resume write to the SDK without
 * touching the stored values.
 */
#include "battle/VoiceChatController.h"

#include "core/VoiceMemberTable.h"
#include "platform/VoiceChat.h"

namespace kestrel::battle {

void VoiceChatController::Changed() {
  if (changed_) changed_();
}

void VoiceChatController::StartVoiceSession() {
  if (!enabled_ || session_) return;
  session_ = true;
  platform::VoiceChat::Get().StartSession();
}

void VoiceChatController::SetSpeakerOn(bool on) {
  if (!enabled_ || on == speaker_) return;
  platform::VoiceChat::Get().SetSpeaker(on);
  speaker_ = on;
  // This does nothing when the microphone is already off; otherwise it raises its own notice, so
  // listeners hear two.
  if (!on) SetMicOn(false);
  Changed();
}

void VoiceChatController::SetMicOn(bool on) {
  if (!enabled_ || on == mic_) return;
  // The speaker's notice goes out while the microphone still counts as off, and a second follows
  // below.
  if (on && !speaker_) SetSpeakerOn(true);
  mic_ = on;
  platform::VoiceChat::Get().SetMicrophone(on);
  Changed();
}

void VoiceChatController::SetPlayerMuted(int64_t playerId, bool muted) {
  if (!enabled_) return;
  platform::VoiceChat::Get().SetPlayerMuted(playerId, muted);
  // The SDK is told even when the player has no entry in the table.
  if (VoiceMember* member = members_ ? members_->Get(playerId) : nullptr) member->SetMutedByMe(muted);
}

void VoiceChatController::ResetVoiceSession() {
  if (!enabled_) return;
  if (session_) platform::VoiceChat::Get().StopSession();
  // The toggles are kept; clearing this flag lets StartVoiceSession start again.
  session_ = false;
}

void VoiceChatController::PauseSpeaker() {
  if (enabled_) platform::VoiceChat::Get().SetSpeaker(false);
}
void VoiceChatController::PauseMic() {
  if (enabled_) platform::VoiceChat::Get().SetMicrophone(false);
}
void VoiceChatController::ResumeSpeaker() {
  if (enabled_) platform::VoiceChat::Get().SetSpeaker(speaker_);
}
void VoiceChatController::ResumeMic() {
  if (enabled_) platform::VoiceChat::Get().SetMicrophone(mic_);
}

void VoiceChatController::ReapplyStoredToggles() {
  if (!enabled_) return;
  platform::VoiceChat::Get().SetSpeaker(speaker_);
  platform::VoiceChat::Get().SetMicrophone(mic_);
}

}  // namespace kestrel::battle
