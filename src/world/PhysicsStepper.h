#pragma once
// Module 599. Runs the physics by hand: its start-up switches the engine's
// automatic simulation off, and each frame's Update advances the physics scene
// in whole steps, fine (0.05 s) while any holder (a rigid body handed to the
// simulation) is registered, coarse (0.33 s) otherwise. Time left over (at most
// one step) carries to the next frame; a long frame runs as many steps as fit.
// Main thread only.

#include <unordered_set>

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::world {

class PhysicsStepper final : public Singleton<PhysicsStepper>, public ModuleBase {
 public:
  static constexpr int kModuleId = 599;
  static constexpr float kCoarseStep = 0.33f;
  static constexpr float kFineStep = 0.05f;

  /// First step: automatic simulation off, automatic transform sync on; then one yield.
  engine::EnumeratorPtr Init() override;
  void Update() override;

  /// A holder registered twice counts once; the first switches to fine steps after spending the
  /// gathered time in one step.
  void AddHolder(const void* holder);
  /// The removal that empties the set switches back to coarse steps; an unknown holder changes nothing.
  void RemoveHolder(const void* holder);
  void ClearHolders();
  /// Spends the gathered time in one step.
  void Flush();
  /// The engine's fixed step while it simulates by itself, else the fine step.
  float GetStepInterval() const;

  bool IsPaused() const { return paused_; }
  /// While paused nothing is simulated and no time is gathered.
  void SetPaused(bool paused) { paused_ = paused; }
  bool IsFineStepping() const { return fineStepping_; }
  float GetAccumulator() const { return accumulator_; }
  float GetCurrentStep() const { return currentStep_; }
  int HolderCount() const { return static_cast<int>(holders_.size()); }
  /// Back to the state before start-up (tests).
  void Reset();

 private:
  friend class Singleton<PhysicsStepper>;
  PhysicsStepper() = default;
  void Step(float seconds);

  float accumulator_ = 0;
  float currentStep_ = kFineStep;
  bool fineStepping_ = false;
  bool paused_ = false;
  std::unordered_set<const void*> holders_;
};

}  // namespace kestrel::world
