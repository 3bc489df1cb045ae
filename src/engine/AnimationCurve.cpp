/*
 * Keeps a curve's keys sorted by time and gets a value by finding the two keys around a time and
 * blending them. Sort and AddKey both place a key after those of equal time, and the binary search
 * in Evaluate depends on that order. Read fills a separate curve and assigns it only once all
 * parts have parsed.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/SerializedFields.h"

namespace kestrel::engine {

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Two keys at one time would divide by zero, so the slope is 0 there.
  const float slope = t1 == t0 ? 0 : (v1 - v0) / (t1 - t0);
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void AnimationCurve::Sort() {
  // Insertion sort: stable, in place (curves hold a handful of keys).
  for (size_t i = 1; i < keys_.size(); ++i) {
    Keyframe k = keys_[i];
    size_t j = i;
    for (; j > 0 && keys_[j - 1].time > k.time; --j) keys_[j] = keys_[j - 1];
    keys_[j] = k;
  }
}

int AnimationCurve::AddKey(Keyframe key) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  const auto index = at - keys_.begin();
  keys_.insert(at, key);
  return static_cast<int>(index);
}

namespace {
// Folds a time outside [start, end] back into it. With start 0 and end 1, Loop takes -0.25 to
// 0.75, and PingPong takes 1.25 to 0.75 on its way back.
float Wrap(float time, float start, float end, WrapMode mode) {
  const float span = end - start;
  if (mode == WrapMode::Clamp || span <= 0) return std::clamp(time, start, end);
  float t = std::fmod(time - start, mode == WrapMode::Loop ? span : 2 * span);
  // fmod keeps the sign of its first operand, so a time before the start needs one more period.
  if (t < 0) t += mode == WrapMode::Loop ? span : 2 * span;
  if (mode == WrapMode::PingPong && t > span) t = 2 * span - t;
  return start + t;
}

float Hermite(const Keyframe& a, const Keyframe& b, float time) {
  const float dt = b.time - a.time;
  if (dt <= 0) return a.value;
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;  // a step
  const float t = (time - a.time) / dt;
  const float t2 = t * t, t3 = t2 * t;
  const float m0 = a.outTangent * dt, m1 = b.inTangent * dt;
  return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * b.value +
         (t3 - t2) * m1;
}
}  // namespace

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1) return keys_[0].value;
  const float start = keys_.front().time, end = keys_.back().time;
  if (time < start) time = Wrap(time, start, end, preWrapMode);
  if (time > end) time = Wrap(time, start, end, postWrapMode);
  // The key before `next` is the last one at or before the time, so where keys share a time the
  // later one opens the segment.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  if (next == keys_.end()) return keys_.back().value;
  if (next == keys_.begin()) return keys_.front().value;
  return Hermite(*(next - 1), *next, time);
}

namespace {
bool ReadWrap(const FieldValue& v, WrapMode& out) {
  // A null leaves `out` as it was, which for Read is the Clamp of a fresh curve.
  if (v.IsNull()) return true;
  std::string name;
  if (!v.Get(name)) return false;
  if (name == "Clamp" || name == "ClampForever" || name == "Once") {
    out = WrapMode::Clamp;
  } else if (name == "Loop") {
    out = WrapMode::Loop;
  } else if (name == "PingPong") {
    out = WrapMode::PingPong;
  } else {
    return false;
  }
  return true;
}
}  // namespace

bool AnimationCurve::Read(const FieldValue& value) {
  if (!value.IsObject()) return false;
  AnimationCurve read;
  FieldValue keys = value.Member("Keys");
  if (!keys.IsArray()) return false;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::vector<float> k;
    if (!keys.At(i).Get(k) || k.size() < 2 || k.size() > 4) return false;
    // Short rows get zero tangents: [1, 5] becomes time 1, value 5, in 0, out 0.
    k.resize(4, 0.0f);
    read.keys_.push_back({k[0], k[1], k[2], k[3]});
  }
  if (!ReadWrap(value.Member("PreWrap"), read.preWrapMode) || !ReadWrap(value.Member("PostWrap"), read.postWrapMode))
    return false;
  read.Sort();
  *this = std::move(read);
  return true;
}

}  // namespace kestrel::engine
