#pragma once
// A gun's trigger behaviour, a small state machine of its own beside the
// item's action states: the selector that picks the configured mode on a
// pull, continuous fire, one shot per pull, bursts and safe. The weapon
// states hand the trigger input to the current mode as pulls (every frame the
// trigger is held) and releases (every frame it is not). Main thread only.

#include <cstdint>

#include "character/core/StateMachine.h"

namespace kestrel::character {

class WeaponController;

class TriggerMode : public IState<TriggerMode> {
 public:
  explicit TriggerMode(WeaponController& owner) : owner_(owner) {}
  TriggerMode(const TriggerMode&) = delete;
  TriggerMode& operator=(const TriggerMode&) = delete;

  /// Makes this the owner's current trigger mode.
  void Enter();
  virtual void Pull() {}
  virtual void Release() {}
  /// Runs when the mode becomes current.
  virtual void Begin() {}
  /// Whether nothing is firing: the aim offset then blends and an automatic reload may start.
  virtual bool IsIdle() const { return true; }
  WeaponController& GetOwner() const { return owner_; }

  void OnEnter(TriggerMode*) override { Begin(); }

 protected:
  /// The owner's selector becomes current again.
  void ReturnToSelector();
  WeaponController& owner_;
};

class TriggerModeMachine final : public StateMachine<TriggerMode> {};

/// Idle: a pull enters the mode the item is configured for. The modes that
/// fire once per pull (burst of 3 = 2, semi = 4, burst of 2 = 8) need the
/// selector armed, which only a release does, and becoming current disarms it.
class TriggerModeSelector final : public TriggerMode {
 public:
  using TriggerMode::TriggerMode;
  void Begin() override { armed_ = false; }
  void Release() override { armed_ = true; }
  /// Auto (1) and safe (16) need no arming. Any other value is logged once per
  /// controller and the pull does nothing.
  void Pull() override;
  bool IsArmed() const { return armed_; }

 private:
  bool armed_ = true;
  bool reported_ = false;
};

/// Fires while held, counting the shots of the series from 0.
class AutoTriggerMode final : public TriggerMode {
 public:
  using TriggerMode::TriggerMode;
  void Begin() override;
  void Pull() override;
  void Release() override { ReturnToSelector(); }
  int32_t GetShotCount() const { return shotCount_; }

 private:
  int32_t shotCount_ = 0;
};

/// One shot per pull; a release once the interval has passed returns to the selector.
class SemiTriggerMode final : public TriggerMode {
 public:
  using TriggerMode::TriggerMode;
  void Begin() override { Pull(); }
  void Pull() override;
  void Release() override;
};

/// One unconditional shot when it becomes current (no instance in the base controller).
class SingleTriggerMode final : public TriggerMode {
 public:
  using TriggerMode::TriggerMode;
  void Begin() override;
  void Release() override;
};

/// A series of a fixed length that the held trigger completes; it ends early without rounds.
class BurstTriggerMode final : public TriggerMode {
 public:
  /// Bursts begun in the process, by length.
  struct Tally {
    int ofTwo = 0;
    int ofThree = 0;
  };
  BurstTriggerMode(WeaponController& owner, int32_t length) : TriggerMode(owner), burstLength_(length) {}
  static const Tally& GetTally() { return tally_; }
  void Begin() override;
  void Pull() override;
  bool IsIdle() const override { return false; }
  int32_t GetBurstLength() const { return burstLength_; }
  int32_t GetShotCount() const { return shotCount_; }

 private:
  static Tally tally_;
  int32_t burstLength_;
  int32_t shotCount_ = 0;
};

/// Does nothing; no operation leaves it.
class SafeTriggerMode final : public TriggerMode {
 public:
  using TriggerMode::TriggerMode;
};

}  // namespace kestrel::character
