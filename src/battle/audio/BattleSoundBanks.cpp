#include "battle/audio/BattleSoundBanks.h"

namespace kestrel::battle {

void BattleSoundBanks::LoadAll(StepSequence& step) {
  SoundBankSet::LoadAll();
  loaded_ = true;
  step.CompleteStep();
}

void BattleSoundBanks::UnloadAll() {
  loaded_ = false;
  SoundBankSet::UnloadAll();
}

}  // namespace kestrel::battle
