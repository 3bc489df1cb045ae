/*
 * Runs queued steps one at a time, the front of the queue being the one in progress. Start
 * launches the first; a completion pops it and raises a flag, and the next Update launches the one
 * behind it. When that finds the queue empty, the sequence is marked finished and the completion
 * listeners are called.
 */
#include "core/StepSequence.h"

#include <algorithm>

#include "core/CollectionErrors.h"
#include "core/Log.h"

namespace kestrel {

void StepSequence::AddStep(std::string name, StartAction start) {
  if (!start) throw ArgumentNullError("StepSequence: step \"" + name + "\" has no start action");
  steps_.push_back(SequenceStep{std::move(start), 0.0f, std::move(name)});
}

void StepSequence::Start() {
  total_ = static_cast<int>(steps_.size());
  StartNext();
}

void StepSequence::Update() {
  if (finished_ || !advance_) return;
  // Cleared before the start: an action that completes at once raises the flag again, and clearing
  // it afterwards would lose that completion.
  advance_ = false;
  StartNext();
}

void StepSequence::CompleteStep() {
  if (steps_.empty()) {
    Log::Error("StepSequence: CompleteStep called with no step running");
    return;
  }
  steps_.pop_front();
  ++done_;
  advance_ = true;
}

void StepSequence::SetStepProgress(float value) {
  if (steps_.empty()) return;
  const float v = std::clamp(value, 0.0f, 1.0f);
  if (v > steps_.front().progress) steps_.front().progress = v;
}

float StepSequence::GetProgress() const {
  // An empty sequence is complete, not 0/0.
  if (total_ == 0) return 1.0f;
  // With 4 steps, 1 done and the running one at 0.5, the result is 1.5 / 4 = 0.375.
  float current = static_cast<float>(done_);
  if (!steps_.empty()) current += steps_.front().progress;
  return current / static_cast<float>(total_);
}

void StepSequence::StartNext() {
  stepStartTime_ = engine::DateTime::Now();
  if (steps_.empty()) {
    finished_ = true;
    if (completed_) completed_();
    return;
  }
  // Copies: a listener or the action may add steps and move the queue's storage.
  const std::string name = steps_.front().name;
  if (stepStarted_) stepStarted_(name);
  // A listener may have completed the step and left the queue empty.
  if (steps_.empty()) return;
  StartAction start = steps_.front().start;
  start(*this);
}

}  // namespace kestrel
