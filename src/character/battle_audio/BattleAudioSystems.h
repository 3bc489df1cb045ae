#pragma once
// The battle's sound service group and the services that live beside the
// character code: the reset of four global game parameters and the three
// round countdowns that sound the remaining-time warnings. The group owns the
// persistent root the pooled emitters hang on and runs its members' set-up,
// per-frame update and release; it is itself a member of the battle's system
// group (registered at start-up), so it updates only while a battle runs.
// Countdowns run on the engine's real time, not on the battle clock. Main
// thread only.

#include <cstdint>
#include <optional>

#include "core/Singleton.h"
#include "core/SystemGroup.h"
#include "engine/GameObject.h"

namespace kestrel::character {

class BattleAudioSystems final : public ISystem,
                                 public SystemGroup<BattleAudioSystems>,
                                 public Singleton<BattleAudioSystems> {
 public:
  static constexpr const char* kRootName = "BattleAudioRoot";
  void Init() override;
  void Update() override { UpdateAll(); }
  void Release() override;
  const engine::Ref<engine::GameObject>& GetRoot() const { return root_; }

 private:
  friend class Singleton<BattleAudioSystems>;
  BattleAudioSystems() = default;
  engine::Ref<engine::GameObject> root_;
};

/// Sets the global game parameters 3, 4, 5 and 20 to 0 at set-up.
class SoundParameterReset final : public ISystem, public Singleton<SoundParameterReset> {
 public:
  void Init() override { ResetParameters(); }
  void Update() override {}
  void Release() override {}
  static void ResetParameters();

 private:
  friend class Singleton<SoundParameterReset>;
  SoundParameterReset() = default;
};

/// What the three countdowns share: started by a round-phase event (EventIds
/// entry 41, an int phase) unless the session is rewinding, they count down
/// whole seconds of real time and sound at each new one, paused while the
/// session replays (real time runs on, so the next tick jumps to the current
/// second without the skipped warnings).
class RoundCountdown : public ISystem {
 public:
  void Init() override;
  void Update() override;
  void Release() override;
  void OnRoundPhase(int32_t phase);
  /// The round messages' event (the round's result and a time or number): the
  /// phase it announces is the one the battle context has just stored.
  void OnRoundEvent(std::optional<int32_t> result, float value);
  /// Clears the start, the last whole second and the real-time mark: idle.
  void Stop();
  bool IsIdle() const;

  float startRemaining = 0;
  float lastWhole = 0;
  float elapsed = 0;
  float lastRealtime = 0;

 protected:
  explicit RoundCountdown(int32_t phase) : phase_(phase) {}
  /// Countdown C keeps its last whole second across starts and tests its start instead.
  virtual bool KeepsLastWhole() const { return false; }
  virtual void OnStarted() {}
  /// A new whole second d.
  virtual void OnSecond(int d) = 0;

 private:
  int32_t phase_;
};

/// Phase 2: the 10 s and 5 s warnings.
class RoundCountdownA final : public RoundCountdown, public Singleton<RoundCountdownA> {
 public:
  void Init() override;
  bool played10 = false;
  bool played5 = false;

 protected:
  void OnSecond(int d) override;

 private:
  friend class Singleton<RoundCountdownA>;
  RoundCountdownA() : RoundCountdown(2) {}
};

/// Phase 6: stops countdown A and sounds the warnings A has not sounded since set-up.
class RoundCountdownB final : public RoundCountdown, public Singleton<RoundCountdownB> {
 protected:
  void OnStarted() override;
  void OnSecond(int d) override;

 private:
  friend class Singleton<RoundCountdownB>;
  RoundCountdownB() : RoundCountdown(6) {}
};

/// Phase 1: announces 15, 10 and 5 s, ticks every second from 5 to 1 and sounds the end at 0.
class RoundCountdownC final : public RoundCountdown, public Singleton<RoundCountdownC> {
 public:
  int32_t tickSoundFirst;
  int32_t endSound;
  int32_t tickSound;
  int32_t tickFrom = 5;

 protected:
  bool KeepsLastWhole() const override { return true; }
  void OnSecond(int d) override;

 private:
  friend class Singleton<RoundCountdownC>;
  RoundCountdownC();
};

}  // namespace kestrel::character
