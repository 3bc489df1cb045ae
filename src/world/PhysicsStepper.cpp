/*
 * Frame time gathers in one accumulator, which Update spends in equal steps and Flush spends
 * whole; the holder set decides, through the fine-stepping flag, which step length the next Update
 * picks.
 */
#include "world/PhysicsStepper.h"

#include <memory>

#include "core/StepOnceInit.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "world/GameLayers.h"

namespace kestrel::world {

using engine::Physics;

engine::EnumeratorPtr PhysicsStepper::Init() {
  return std::make_shared<StepOnceInit>(
      [] {
        Physics::SetAutoSimulation(false);
        Physics::SetAutoSyncTransforms(true);
        GameLayers::ApplyCollisionMatrix();
      },
      "the physics stepper's init cannot be reset");
}

void PhysicsStepper::Step(float seconds) { Physics::Simulate(seconds); }

void PhysicsStepper::Update() {
  if (Physics::autoSimulation() || paused_) return;
  currentStep_ = fineStepping_ ? kFineStep : kCoarseStep;
  accumulator_ += engine::Time::deltaTime();
  // With fine steps and 0.12 s gathered, two steps run and about 0.02 s stays for the next frame.
  while (accumulator_ > currentStep_) {
    Step(currentStep_);
    accumulator_ -= currentStep_;
  }
}

void PhysicsStepper::AddHolder(const void* holder) {
  if (!holders_.insert(holder).second || fineStepping_) return;
  fineStepping_ = true;
  Flush();
}

void PhysicsStepper::RemoveHolder(const void* holder) {
  holders_.erase(holder);
  // Gathered time is kept, not flushed, and counts toward the first coarse step.
  if (fineStepping_ && holders_.empty()) fineStepping_ = false;
}

void PhysicsStepper::ClearHolders() {
  holders_.clear();
  fineStepping_ = false;
}

void PhysicsStepper::Flush() {
  if (accumulator_ <= 0) return;
  // While the engine simulates by itself the gathered time is dropped, since a manual step would
  // advance the scene a second time.
  if (!Physics::autoSimulation()) Step(accumulator_);
  accumulator_ = 0;
}

float PhysicsStepper::GetStepInterval() const {
  return Physics::autoSimulation() ? engine::Time::fixedDeltaTime() : kFineStep;
}

void PhysicsStepper::Reset() {
  accumulator_ = 0;
  currentStep_ = kFineStep;
  fineStepping_ = false;
  paused_ = false;
  holders_.clear();
}

}  // namespace kestrel::world
