#pragma once
// What the replay's tracking view drives: a tracker that follows the replay's
// time from its start, and a marker on a child object that the view sets,
// refreshes each frame and finishes when the replay ends.

#include <memory>

#include "engine/Behaviour.h"

namespace kestrel::render {

class ReplayTracker final : public engine::Behaviour {
 public:
  /// Starts following from `time` with the two values the replay gave.
  void Start(float time, float first, float second, bool flag);
  /// The time elapsed since the start; ignored while not running.
  void Advance(float time);
  void Stop() { running_ = false; }

  bool IsRunning() const { return running_; }
  float GetElapsed() const { return elapsed_; }
  float GetFirst() const { return first_; }
  float GetSecond() const { return second_; }
  bool GetFlag() const { return flag_; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ReplayTracker>(*this); }

 private:
  bool running_ = false;
  bool flag_ = false;
  float startTime_ = 0.0f;
  float elapsed_ = 0.0f;
  float first_ = 0.0f;
  float second_ = 0.0f;
};

class ReplayMarker final : public engine::Behaviour {
 public:
  /// Shows the marker's object with the two values.
  void Set(float first, float second);
  void Refresh() { ++refreshes_; }
  /// Hides the marker's object.
  void Finish();

  float GetFirst() const { return first_; }
  float GetSecond() const { return second_; }
  int GetRefreshCount() const { return refreshes_; }
  bool IsFinished() const { return finished_; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ReplayMarker>(*this); }

 private:
  float first_ = 0.0f;
  float second_ = 0.0f;
  int refreshes_ = 0;
  bool finished_ = false;
};

}  // namespace kestrel::render
