/*
 * Works out which of a clip's events lie in a step of play and sends them to a game object,
 * counting them in one process-wide tally. SendAnimationEvents turns the step into an interval,
 * laid over each pass of a looping clip, and walks the events forward or backward through Send. A
 * receiver may destroy the target, so Send checks it before each event and the loop over passes
 * stops once it is gone.
 */
#include "engine/AnimationEvents.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Messaging.h"

namespace kestrel::engine {

namespace {

AnimationEventTally& Tally() {
  static AnimationEventTally tally;
  return tally;
}

/// One event to the target's components; false when the target is gone.
bool Send(const AnimationClip& clip, const AnimationEvent& e, const Ref<GameObject>& target) {
  if (!target) return false;
  ++Tally().sent;
  // The any holds a `const AnimationEvent*`, so a receiver has to cast to exactly that type.
  const std::any argument = static_cast<const AnimationEvent*>(&e);
  if (SendMessage(target, e.functionName, argument, SendMessageOptions::kDontRequireReceiver) > 0) return true;
  ++Tally().unreceived;
  static std::set<std::pair<int, std::string>> reported;
  if (reported.emplace(clip.GetInstanceID(), e.functionName).second)
    Debug::LogError("AnimationEvent '" + e.functionName + "' on clip '" + clip.name() + "' has no receiver on '" +
                        target->name() + "'",
                    target.get());
  return true;
}

}  // namespace

const AnimationEventTally& GetAnimationEventTally() { return Tally(); }

int SendAnimationEvents(const AnimationClip& clip, double from, double to, bool loop, const Ref<GameObject>& target) {
  const auto& events = clip.events();
  const double length = clip.length();
  // `!(length > 0)` also turns away a NaN length, which `length <= 0` would let through.
  if (events.empty() || !target || !(length > 0) || !std::isfinite(from) || !std::isfinite(to) || from == to) return 0;
  const bool forward = to > from;
  double lo = std::min(from, to), hi = std::max(from, to);
  auto at = [&](const AnimationEvent& e) { return std::clamp(static_cast<double>(e.time), 0.0, length); };
  int sent = 0;
  auto visit = [&](auto&& inside, double base) {
    if (forward) {
      for (const AnimationEvent& e : events)
        if (inside(base + at(e)) && Send(clip, e, target)) ++sent;
    } else {
      for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (inside(base + at(*it)) && Send(clip, *it, target)) ++sent;
    }
  };
  if (!loop) {
    const double a = std::clamp(lo, 0.0, length), b = std::clamp(hi, 0.0, length);
    if (a == b) return 0;
    if (forward) {
      // With length 2, a step from 1.9 to 2.5 becomes 1.9 to 2 and still sends an event at 2. The
      // next step clamps to 2 at both ends and has returned above.
      visit([&](double t) { return (t >= a && t < b) || (t == length && b == length); }, 0.0);
    } else {
      visit([&](double t) { return (t > a && t <= b) || (t == 0.0 && a == 0.0); }, 0.0);
    }
    return sent;
  }
  // With length 2, a forward step from 0 to 5 shrinks to 3 to 5, which touches passes 1 and 2. An
  // event at 0.5 is then sent for 4.5 but not for 2.5.
  if (hi - lo >= length) {
    if (forward) lo = hi - length;
    else hi = lo + length;
  }
  const double first = std::floor(lo / length), last = std::floor(hi / length);
  for (double k = forward ? first : last; forward ? k <= last : k >= first; k += forward ? 1 : -1) {
    if (!target) break;
    if (forward) visit([&](double t) { return t >= lo && t < hi; }, k * length);
    else visit([&](double t) { return t > lo && t <= hi; }, k * length);
  }
  return sent;
}

}  // namespace kestrel::engine
