#pragma once
// A curve of keys with tangents, evaluated the engine's way: cubic Hermite
// between two keys (tangents scaled by the span), a constant step where a
// tangent is infinite, and the wrap modes before the first and after the last
// key. No keys evaluate to 0; one key to its value.

#include <vector>

namespace kestrel::engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

enum class WrapMode {
  Clamp,         ///< the end key's value (also ClampForever and Once)
  Loop,          ///< the curve repeats
  PingPong,      ///< the curve runs back and forth
};

class FieldValue;

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { Sort(); }

  /// Keys from 0 to 1 with zero tangents (an ease in and out) between two values.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  /// A straight line between two keys.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

  float Evaluate(float time) const;
  /// Adds a key in time order; its index.
  int AddKey(Keyframe key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  WrapMode preWrapMode = WrapMode::Clamp;
  WrapMode postWrapMode = WrapMode::Clamp;

  /// Reads {"Keys": [[time, value, in, out], ...], "PreWrap": "Loop", "PostWrap": ...};
  /// false (the curve unchanged) on a malformed value.
  bool Read(const FieldValue& value);

 private:
  void Sort();
  std::vector<Keyframe> keys_;
};

}  // namespace kestrel::engine
