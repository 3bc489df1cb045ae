/*
 * Tracks the playback clock of a particle system without any per-frame update. While playing, the
 * position is derived on demand from baseTime_ plus the game time since playedAt_; when paused or
 * stopped, baseTime_ alone holds it. Each state change therefore has to settle baseTime_ along
 * with the state.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"

namespace kestrel::engine {

namespace {
constexpr float kShortestCycle = 0.05f;
double GameTime() { return Player::HasCurrent() ? Player::Current().time() : 0.0; }
float FixedStep() { return Player::HasCurrent() ? static_cast<float>(Player::Current().fixedDeltaTime()) : 0.02f; }
}  // namespace

void ParticleSystem::MainModule::SetDuration(float seconds) {
  // The positive minimum keeps Advance from taking fmod by zero; NaN and infinity also end up at
  // it.
  system_->duration_ = std::isfinite(seconds) ? std::max(seconds, kShortestCycle) : kShortestCycle;
}

template <class F>
void ParticleSystem::ForChildren(bool withChildren, F&& f) {
  f(*this);
  if (!withChildren) return;
  for (const Ref<ParticleSystem>& child : GetComponentsInChildren<ParticleSystem>(true)) {
    // Skips this system if the search returns it, so f does not run on it twice.
    if (child && child.get() != this) f(*child);
  }
}

// With a duration of 2, going 1 s on from 1.5 gives 0.5 when looping and 2 when not.
float ParticleSystem::Advance(float from, float elapsed) const {
  const float t = from + std::max(elapsed, 0.0f);
  if (!loop_) return std::min(t, duration_);
  return std::fmod(t, duration_);
}

float ParticleSystem::PlayingFor() const { return static_cast<float>(GameTime() - playedAt_); }

bool ParticleSystem::isPlaying() const {
  if (state_ != State::kPlaying) return false;
  // A one-shot that has run out reports false although state_ is still kPlaying; Play relies on
  // that difference.
  return loop_ || baseTime_ + PlayingFor() < duration_;
}

float ParticleSystem::time() const {
  return state_ == State::kPlaying ? Advance(baseTime_, PlayingFor()) : baseTime_;
}

void ParticleSystem::SetTime(float seconds) {
  baseTime_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, duration_) : 0.0f;
  // Restarts the elapsed count, or time already played would be added to the new position.
  playedAt_ = GameTime();
}

void ParticleSystem::Play(bool withChildren) {
  ForChildren(withChildren, [](ParticleSystem& s) {
    if (s.isPlaying()) return;
    if (s.state_ == State::kPlaying) s.baseTime_ = 0;  // a one-shot that ran out starts over
    s.state_ = State::kPlaying;
    s.playedAt_ = GameTime();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForChildren(withChildren, [](ParticleSystem& s) {
    // Must precede the state change, because time() ignores the elapsed part once the state is not
    // kPlaying.
    s.baseTime_ = s.time();
    s.state_ = State::kPaused;
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForChildren(withChildren, [](ParticleSystem& s) {
    s.baseTime_ = 0;
    s.state_ = State::kStopped;
  });
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart, bool fixedTimeStep) {
  float elapsed = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  if (fixedTimeStep) {
    const float step = FixedStep();
    // A hair of slack so that 2.5 s of 0.02 s steps is 125 steps, not 124.
    if (step > 0) elapsed = std::floor(elapsed / step + 1e-4f) * step;
  }
  ForChildren(withChildren, [restart, elapsed](ParticleSystem& s) {
    const float from = restart ? 0.0f : s.time();
    s.baseTime_ = s.Advance(from, elapsed);
    // Leaves the system frozen at the simulated position until Play resumes from there.
    s.state_ = State::kPaused;
    ++s.simulateCount_;
  });
}

}  // namespace kestrel::engine
