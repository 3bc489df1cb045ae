/*
 * Computes an eased value from the clock whenever it is asked, storing only the end points and
 * times. MoveTo and Retarget sample the present value into From before they change the target, so
 * a running movement bends from where it is. ValueAt does the arithmetic for both and for Value.
 */
#include "core/TimedValue.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/Time.h"

namespace kestrel {

namespace {
float Now() { return engine::Time::realtimeSinceStartup(); }
}  // namespace

void TimedValue::Reset(float value) {
  From = To = value;
  StartTime = EndTime = 0.0f;
}

float TimedValue::ValueAt(float now) const {
  if (EndTime - now <= 0.0f) return To;
  if (Curve < Linear || Curve > SmoothStep)
    throw std::out_of_range("TimedValue: curve " + std::to_string(Curve) + " is out of range");
  float t = (now - StartTime) / (EndTime - StartTime);
  float d = To - From;
  switch (Curve) {
    case Linear: return From + t * d;
    // At t = 0.5 this has covered 0.0625 of the distance, EaseOut 0.9375 and SmoothStep 0.5.
    case EaseIn: return From + t * t * t * t * d;
    case EaseOut: {
      float u = 1.0f - t;
      return From + (1.0f - u * u * u * u) * d;
    }
    default: return From + (3.0f - 2.0f * t) * t * t * d;
  }
}

float TimedValue::Value() const { return ValueAt(Now()); }

void TimedValue::MoveTo(float to, float duration) {
  float now = Now();
  From = ValueAt(now);
  To = to;
  StartTime = now;
  EndTime = now + duration;
}

void TimedValue::Retarget(float to) {
  float now = Now();
  From = ValueAt(now);
  // Once the movement is over, the start becomes the old end, and the next sample returns the new
  // target at once.
  StartTime = std::min(EndTime, now);
  To = to;
}

bool TimedValue::IsMoving() const { return Now() < EndTime; }

void TimedValue::Stop() {
  float v = Value();
  From = To = v;
  StartTime = EndTime = 0.0f;
}

}  // namespace kestrel
