#pragma once
// Runs named asynchronous steps strictly one after another and reports overall
// progress. A step's start action begins some work whose completion calls
// CompleteStep; the next step starts on the following Update, never inside the
// call that completed the previous one, so step starts never nest.

#include <deque>
#include <functional>
#include <string>

#include "core/Callback.h"
#include "engine/DateTime.h"

namespace kestrel {

class StepSequence {
 public:
  using StartAction = std::function<void(StepSequence&)>;

  /// Appends a step with progress 0. An empty action raises ArgumentNullError.
  void AddStep(std::string name, StartAction start);
  /// Fixes the total and starts the first step (or finishes at once when empty).
  void Start();
  /// Once per frame: starts the next step after a completion.
  void Update();
  /// Ends the running step; the next one starts on the next Update. With no
  /// step queued the call is logged and ignored.
  void CompleteStep();
  /// Raises the running step's progress to clamp01(value); never lowers it.
  void SetStepProgress(float value);
  /// (done + running step's progress) / total; 1 when there are no steps.
  float GetProgress() const;

  bool IsFinished() const { return finished_; }
  void SetFinished(bool finished) { finished_ = finished; }
  int DoneCount() const { return done_; }
  int TotalCount() const { return total_; }
  size_t QueuedCount() const { return steps_.size(); }
  /// When the current step was started (wall clock).
  engine::DateTime StepStartTime() const { return stepStartTime_; }

  void AddCompleted(const Callback<>& listener) { completed_ = completed_ + listener; }
  void RemoveCompleted(const Callback<>& listener) { completed_ = completed_ - listener; }
  void AddStepStarted(const Callback<std::string>& listener) { stepStarted_ = stepStarted_ + listener; }
  void RemoveStepStarted(const Callback<std::string>& listener) { stepStarted_ = stepStarted_ - listener; }

 private:
  struct SequenceStep {
    StartAction start;
    float progress = 0;
    std::string name;
  };

  void StartNext();

  int done_ = 0;
  std::deque<SequenceStep> steps_;
  int total_ = 0;
  bool finished_ = false;
  bool advance_ = false;
  Callback<> completed_;
  Callback<std::string> stepStarted_;
  engine::DateTime stepStartTime_;
};

}  // namespace kestrel
