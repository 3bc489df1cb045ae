/*
 * Posts one of two result music events on the music emitter, chosen by whether the team registry
 * reports the own side ahead.
 */
#include "app/SphereVolume.h"

#include <algorithm>

#include "app/boot/AppContext.h"
#include "app/boot/MusicState.h"
#include "core/Log.h"
#include "engine/Transform.h"
#include "ui/AudioHelper.h"
#include "util/TeamRegistry.h"

namespace kestrel::app {

// Passes the address of a reference, so the null branch serves direct callers of the other
// overload.
void ResultMusic::Play() { Play(&AppContext::GetInstance().GetTeamRegistry()); }

void ResultMusic::Play(const util::TeamRegistry* teams) {
  if (teams == nullptr) {
    Log::Error("The result music has no team registry to read");
    return;
  }
  ui::AudioHelper::PostEvent(teams->IsAhead() ? kAheadEvent : kBehindEvent, MusicState::GetEmitter());
}

}  // namespace kestrel::app
