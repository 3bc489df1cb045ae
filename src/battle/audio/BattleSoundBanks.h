#pragma once
// The sound banks the battle loads while it prepares (its own list, set on the
// asset, then the running session's map row's banks) and unloads at its teardown.

#include "battle/audio/SoundBankSet.h"
#include "core/StepSequence.h"

namespace kestrel::battle {

class BattleSoundBanks final : public battle::SoundBankSet<BattleSoundBanks> {
 public:
  BattleSoundBanks() = default;
  /// Loads the own banks, then the map's, sets the loaded flag and completes the step.
  void LoadAll(StepSequence& step);
  /// Clears the loaded flag and unloads every bank loaded so far.
  void UnloadAll();
  bool IsLoaded() const { return loaded_; }

 private:
  bool loaded_ = false;
};

}  // namespace kestrel::battle
