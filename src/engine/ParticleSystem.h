#pragma once
// Particle systems as state: no particle is emitted, moved or drawn, but what
// game code sets and reads is kept: the main module's settings (culling mode,
// duration, looping), whether the system plays, is paused or stopped, and its
// playback time. A playing system's time follows the engine's game time from
// the moment it was played or resumed, wrapping at the duration when it loops;
// a one-shot stops at its end. Simulate advances the time by hand (from a
// restart or from where it is, in whole fixed steps when asked) and leaves
// the system paused, as the engine does for effects that must show a given
// age. "With children" also acts on the systems of the descendants. Main
// thread only.

#include <memory>

#include "engine/Component.h"
#include "engine/Renderer.h"

namespace kestrel::engine {

/// What the engine does with a system that no camera sees.
enum class ParticleSystemCullingMode { kAutomatic = 0, kPauseAndCatchup = 1, kPause = 2, kAlwaysSimulate = 3 };

class ParticleSystem : public Component {
 public:
  /// A view onto the system's own main settings, as the engine hands it out.
  class MainModule {
   public:
    explicit MainModule(ParticleSystem* system) : system_(system) {}
    ParticleSystemCullingMode cullingMode() const { return system_->cullingMode_; }
    void SetCullingMode(ParticleSystemCullingMode mode) { system_->cullingMode_ = mode; }
    float duration() const { return system_->duration_; }
    /// Not below 0.05 s, the engine's shortest cycle.
    void SetDuration(float seconds);
    bool loop() const { return system_->loop_; }
    void SetLoop(bool loop) { system_->loop_ = loop; }

   private:
    ParticleSystem* system_;
  };

  ParticleSystem() = default;
  MainModule main() { return MainModule(this); }

  bool isPlaying() const;
  bool isPaused() const { return state_ == State::kPaused; }
  /// Never played, stopped, or a one-shot that ran to its end.
  bool isStopped() const { return !isPlaying() && !isPaused(); }
  /// The playback time within the current cycle, in seconds.
  float time() const;
  /// Moves the playback to `seconds` (clamped into the cycle) without changing the state.
  void SetTime(float seconds);

  /// Plays from a stop at 0, resumes a pause from its time; a playing system is left alone.
  void Play(bool withChildren = true);
  void Pause(bool withChildren = true);
  /// Stops and rewinds to 0.
  void Stop(bool withChildren = true);
  /// Advances `seconds` from 0 (restart) or from the current time, then pauses.
  /// With a fixed step only whole steps of the engine's fixed delta time are
  /// taken (the remainder is dropped). A negative time counts as 0.
  void Simulate(float seconds, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);
  /// How often Simulate ran on this system (tests and diagnostics read it).
  int simulateCount() const { return simulateCount_; }

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new ParticleSystem(*this)); }

 private:
  enum class State { kStopped, kPlaying, kPaused };
  template <class F>
  void ForChildren(bool withChildren, F&& f);
  /// The time `elapsed` seconds after `from`, wrapped or clamped into the cycle.
  float Advance(float from, float elapsed) const;
  /// Seconds of game time since the system was played or resumed.
  float PlayingFor() const;

  ParticleSystemCullingMode cullingMode_ = ParticleSystemCullingMode::kAutomatic;
  float duration_ = 5;
  bool loop_ = true;
  State state_ = State::kStopped;
  float baseTime_ = 0;
  double playedAt_ = 0;
  int simulateCount_ = 0;
};

/// The renderer of a particle system's particles.
class ParticleSystemRenderer : public Renderer {
 public:
  ParticleSystemRenderer() = default;
  std::unique_ptr<Component> Clone() const override {
    return std::unique_ptr<Component>(new ParticleSystemRenderer(*this));
  }
};

}  // namespace kestrel::engine
