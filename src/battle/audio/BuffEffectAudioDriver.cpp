#include "battle/audio/BuffEffectAudioDriver.h"

#include <cmath>
#include <limits>

#include "battle/BattleManager.h"
#include "battle/buffs/BuffSet.h"
#include "ui/AudioHelper.h"

namespace kestrel::battle {

namespace {
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

void BuffEffectAudioDriver::ApplyLevel(float level) {
  if (!(std::fabs(level - lastLevel_) > std::numeric_limits<float>::denorm_min())) return;
  ui::AudioHelper::SetRtpcValue(kLevelParameter, Clamp01(level));
  if (level > 0 && lastLevel_ <= 0) ui::AudioHelper::PostEventById(kRiseEvent, gameObject());
  if (level <= 0 && lastLevel_ > 0) ui::AudioHelper::PostEventById(kFallEvent, gameObject());
  lastLevel_ = level;
}

void BuffEffectAudioDriver::ApplyPresence(float presence) {
  const float change = presence - lastPresence_;
  if (change == 0 || std::isnan(change)) return;
  ui::AudioHelper::SetRtpcValue(kPresenceParameter, Clamp01(presence));
  lastPresence_ = presence;
}

void BuffEffectAudioDriver::ResetParameters() {
  ui::AudioHelper::SetRtpcValue(kLevelParameter, 0);
  ui::AudioHelper::SetRtpcValue(kPresenceParameter, 0);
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
