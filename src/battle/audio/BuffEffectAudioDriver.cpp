/*
 * Compares each new buff value with the last one sent and passes on only changes, clamped for the
 * parameter but remembered unclamped. The readers give 0 when no buff set is focused, so losing
 * focus at a level above 0 counts as a fall.
 */
#include "battle/audio/BuffEffectAudioDriver.h"

#include <cmath>
#include <limits>

#include "battle/BattleManager.h"
#include "battle/buffs/BuffSet.h"
#include "battle/ports/Sounds.h"

namespace kestrel::battle {

namespace {
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

void BuffEffectAudioDriver::ApplyLevel(float level) {
  if (!(std::fabs(level - lastLevel_) > std::numeric_limits<float>::denorm_min())) return;
  battle::Sounds::SetRtpcValue(kLevelParameter, Clamp01(level));
  // Levels 0, 2.5, 1.5, 0 send the parameter as 1, 1, 0, with the rise event at 2.5 and the fall
  // event at the last 0.
  if (level > 0 && lastLevel_ <= 0) battle::Sounds::PostEventById(kRiseEvent, gameObject());
  if (level <= 0 && lastLevel_ > 0) battle::Sounds::PostEventById(kFallEvent, gameObject());
  lastLevel_ = level;
}

void BuffEffectAudioDriver::ApplyPresence(float presence) {
  const float change = presence - lastPresence_;
  // A stored NaN would make every later difference NaN and block all further updates, so it is
  // dropped here.
  if (change == 0 || std::isnan(change)) return;
  battle::Sounds::SetRtpcValue(kPresenceParameter, Clamp01(presence));
  lastPresence_ = presence;
}

void BuffEffectAudioDriver::ResetParameters() {
  battle::Sounds::SetRtpcValue(kLevelParameter, 0);
  battle::Sounds::SetRtpcValue(kPresenceParameter, 0);
}

float BuffEffectAudioDriver::GetFocusedEffectLevel() {
  const BuffSet* set = BuffSet::GetFocusedSet();
  return set ? set->GetPeakValue() : 0.0f;
}

float BuffEffectAudioDriver::GetFocusedEffectPresence() {
  const BuffSet* set = BuffSet::GetFocusedSet();
  return set ? set->GetPresence() : 0.0f;
}

}  // namespace kestrel::battle
