#pragma once
// The voice-chat event record posted to the application event queue, and the
// types it carries.

#include <any>
#include <cstdint>

namespace kestrel {

/// Event types of the application event queue.
enum AppEventType : int32_t {
  kAppEventNone = 1,
  kAppEventVoiceJoined = 2,   ///< payload: int64_t player id
  kAppEventVoiceLeft = 3,     ///< payload: int64_t player id
  kAppEventSpeakerToggle = 4, ///< payload: bool on
  kAppEventMicToggle = 5,     ///< payload: bool on
  kAppEventUnused = 6,
  kAppEventMuteRequest = 7,   ///< payload: VoiceMuteRequest
  kAppEventBattleStart = 8,   ///< no payload
  kAppEventPause = 9,         ///< payload: bool paused
};

struct VoiceMuteRequest {
  int64_t PlayerId = 0;
  bool Muted = false;
};

struct AppEvent {
  int32_t Type = 0;
  std::any Payload;

  static AppEvent Make(int32_t type) { return AppEvent{type, {}}; }
  static AppEvent WithPlayer(int32_t type, int64_t playerId) { return AppEvent{type, playerId}; }
  static AppEvent WithFlag(int32_t type, bool on) { return AppEvent{type, on}; }
  static AppEvent Mute(int64_t playerId, bool muted) {
    return AppEvent{kAppEventMuteRequest, VoiceMuteRequest{playerId, muted}};
  }
};

}  // namespace kestrel
