#pragma once
// Animation clips as data: a length, a frame rate, a loop flag, the events
// placed along the clip and transform curves (a child path and one of
// "localPosition.x|y|z", "localRotation.x|y|z|w", "localEulerAngles.x|y|z",
// "localScale.x|y|z"). SampleAnimation writes the curves' values at a time onto
// a game object's transforms; the animator's own evaluation stays timing only.

#include <memory>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Object.h"

namespace kestrel::engine {

class GameObject;

struct TransformCurve {
  std::string path;
  std::string property;
  AnimationCurve curve;
};

struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0.0f;
  int intParameter = 0;
};

class AnimationClip final : public Object, public std::enable_shared_from_this<AnimationClip> {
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

  /// Replaces the curve of the same path and property (an empty curve removes it).
  void SetCurve(const std::string& path, const std::string& property, AnimationCurve curve);
  const std::vector<TransformCurve>& curves() const { return curves_; }
  /// Writes every curve's value at `time` onto the object's transforms; paths
  /// that find no child and unknown properties are skipped.
  void SampleAnimation(GameObject& object, float time) const;

 private:
  float length_ = 1.0f;
  float frameRate_ = 60.0f;
  bool loop_ = false;
  std::vector<AnimationEvent> events_;
  std::vector<TransformCurve> curves_;
};

}  // namespace kestrel::engine
