#include "engine/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace kestrel::engine {

AnimationClip::AnimationClip(std::string name, float length, bool loop) : Object(std::move(name)), loop_(loop) {
  SetLength(length);
}

void AnimationClip::SetLength(float seconds) { length_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f; }

void AnimationClip::AddEvent(AnimationEvent e) {
  auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(at, std::move(e));
}

}  // namespace kestrel::engine
