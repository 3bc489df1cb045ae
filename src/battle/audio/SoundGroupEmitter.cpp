#include "battle/audio/SoundGroupEmitter.h"

#include "battle/audio/BattleAudio.h"

namespace kestrel::battle {

void SoundGroupEmitter::Register() {
  if (gameObject()) BattleAudio::RegisterEmitter(gameObject(), true);
}

void SoundGroupEmitter::Unregister() {
  if (gameObject()) BattleAudio::UnregisterEmitter(gameObject());
}

void SoundGroupEmitter::Play() {
  if (gameObject()) BattleAudio::PlayGroup(soundGroupId, 0, true, gameObject());
}

}  // namespace kestrel::battle
