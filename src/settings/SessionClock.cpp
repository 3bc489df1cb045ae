/*
 * Both times hang on one real-time base: Reset places it so that elapsed starts at the given time,
 * Tick re-reads it, and SetTime moves only the offset.
 */
#include "settings/SessionClock.h"

#include <algorithm>

#include "engine/Time.h"

namespace kestrel::settings {

void SessionClock::Reset(float time) {
  offset_ = 0;
  now_ = time;
  elapsed_ = time;
  delta_ = engine::Time::deltaTime();
  startRealtime_ = engine::Time::realtimeSinceStartup() - time;
}

void SessionClock::Tick() {
  const float previous = elapsed_;
  elapsed_ = engine::Time::realtimeSinceStartup() - startRealtime_;
  now_ = elapsed_ + offset_;
  delta_ = elapsed_ - previous;
  if (delta_ <= 0) delta_ = engine::Time::deltaTime();
}

void SessionClock::SetTime(float time) {
  delta_ = std::max(0.0f, time - now_);
  // With elapsed 50, SetTime(20) gives offset -30, so a Tick at elapsed 51 yields Now 21.
  offset_ = time - elapsed_;
  now_ = time;
  if (delta_ <= 0) delta_ = engine::Time::deltaTime();
}

float SessionClock::GetLiveElapsed() const { return engine::Time::realtimeSinceStartup() - startRealtime_; }

}  // namespace kestrel::settings
