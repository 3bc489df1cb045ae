#pragma once
// Animation clips as data: a length, a frame rate, a loop flag and the events
// placed along the clip. Headless: no curves are sampled onto transforms, but
// every time value the animator and the playables report is real.

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace kestrel::engine {

struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0.0f;
  int intParameter = 0;
};

class AnimationClip final : public Object {
 public:
  explicit AnimationClip(std::string name = "New Animation", float length = 1.0f, bool loop = false);
  static std::shared_ptr<AnimationClip> Create(std::string name, float length, bool loop = false) {
    return std::make_shared<AnimationClip>(std::move(name), length, loop);
  }

  /// Seconds; never negative.
  float length() const { return length_; }
  void SetLength(float seconds);
  float frameRate() const { return frameRate_; }
  void SetFrameRate(float fps) { frameRate_ = fps > 0 ? fps : frameRate_; }
  bool isLooping() const { return loop_; }
  void SetLooping(bool loop) { loop_ = loop; }

  const std::vector<AnimationEvent>& events() const { return events_; }
  /// Keeps the events ordered by time (stable for equal times).
  void AddEvent(AnimationEvent e);
  void ClearEvents() { events_.clear(); }

 private:
  float length_ = 1.0f;
  float frameRate_ = 60.0f;
  bool loop_ = false;
  std::vector<AnimationEvent> events_;
};

}  // namespace kestrel::engine
