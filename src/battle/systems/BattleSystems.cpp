/*
 * Fills the battle's group with twelve built-in services, appends the members registered from
 * outside, and initialises them together. The registered_ list is kept apart from the group, so it
 * survives Release and feeds the next Init.
 */
#include "battle/systems/BattleSystems.h"

#include <algorithm>

#include "battle/audio/AudioServices.h"
#include "battle/audio/SoundEmitterPool.h"
#include "battle/modes/ObjectiveEventCounter.h"
#include "battle/systems/BattleHints.h"
#include "battle/systems/TextColourPulse.h"
#include "core/DelayedAction.h"
#include "core/TimerService.h"

namespace kestrel::battle {

void BattleSystems::Init() {
  // Order matters: BattleHints cancels timers in its own Init, so TimerService comes before it.
  Add(&TimerService::GetInstance());
  Add(&IntTimerService::GetInstance());
  Add(&ObjectTimerService::GetInstance());
  Add(&PlayStopService::GetInstance());
  Add(&ValuedPlayService::GetInstance());
  Add(&VolumeRegistry::GetInstance());
  Add(&TimedEmitters::GetInstance());
  Add(&SoundEmitterPool::GetInstance());
  Add(&TextColourPulseSystem::GetInstance());
  Add(&DefaultEmitterHolder::GetInstance());
  Add(&BattleHints::GetInstance());
  Add(&ObjectiveEventCounter::GetInstance());
  for (ISystem* member : registered_) Add(member);
  InitAll();
}

void BattleSystems::Register(ISystem* member) {
  if (member == nullptr || std::find(registered_.begin(), registered_.end(), member) != registered_.end()) return;
  // The group itself is not touched; a member registered after Init joins at the next one.
  registered_.push_back(member);
}

void BattleSystems::Unregister(ISystem* member) {
  // A member already in the group stays there until Release, so it must live that long.
  registered_.erase(std::remove(registered_.begin(), registered_.end(), member), registered_.end());
}

}  // namespace kestrel::battle
