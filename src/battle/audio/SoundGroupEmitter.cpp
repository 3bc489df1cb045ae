/*
 * Passes registering, unregistering and playing on to BattleAudio with the component's own object,
 * each only while that object exists; one counter sums the plays of all instances.
 */
#include "battle/audio/SoundGroupEmitter.h"

#include "battle/audio/BattleAudio.h"

namespace kestrel::battle {

void SoundGroupEmitter::Register() {
  if (gameObject()) BattleAudio::RegisterEmitter(gameObject(), true);
}

void SoundGroupEmitter::Unregister() {
  if (gameObject()) BattleAudio::UnregisterEmitter(gameObject());
}

namespace {
int plays = 0;
}  // namespace

void SoundGroupEmitter::Play() {
  if (!gameObject()) return;
  ++plays;
  BattleAudio::PlayGroup(soundGroupId, 0, true, gameObject());
}

int SoundGroupEmitter::PlayCount() { return plays; }

}  // namespace kestrel::battle
