/*
 * Resolves two event names to ids at start and sends play requests for either through PlayEvent,
 * which keeps at most one of the two sounds current.
 */
#include "character/battle_audio/DualEventSoundPlayer.h"

#include "battle/audio/BattleAudio.h"
#include "engine/GameObject.h"
#include "platform/SoundEngine.h"

namespace kestrel::character {

void DualEventSoundPlayer::Start() {
  eventIdA = static_cast<int32_t>(platform::SoundIdFromName(eventNameA));
  eventIdB = static_cast<int32_t>(platform::SoundIdFromName(eventNameB));
  battle::BattleAudio::RegisterEmitter(gameObject(), true);
}

void DualEventSoundPlayer::OnStateChanged(int32_t newState) {
  if (newState == 4) PlayA();
}

void DualEventSoundPlayer::Play() {
  if (useB)
    PlayB();
  else
    PlayA();
}

void DualEventSoundPlayer::PlayA() { PlayEvent(1, eventIdA, paramA); }
void DualEventSoundPlayer::PlayB() { PlayEvent(2, eventIdB, paramB); }

void DualEventSoundPlayer::PlayEvent(int32_t which, int32_t eventId, float value) {
  // A repeat of the current event is ignored: with state 1, PlayA does nothing until PlayB has
  // moved state to 2.
  if (state == which) return;
  battle::BattleAudio::ReleasePlaying(playingId);
  playingId = battle::BattleAudio::PlayWithValue(static_cast<uint32_t>(eventId), gameObject(), value);
  state = which;
}

}  // namespace kestrel::character
