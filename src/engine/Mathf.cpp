/*
 * Steps, eases and smooths scalars and angles, and rounds integers to powers of two. The angle
 * versions of stepping and damping first find the shortest signed turn, then hand an unwrapped
 * target to the linear version, so their results can leave the 0 to 360 range. Only SmoothDamp and
 * its angle form carry state between calls, in the caller's velocity.
 */
#include "engine/Mathf.h"

#include "engine/Time.h"

namespace kestrel::engine {

// From 350 to 10 the raw difference -340 repeats to 20, so halfway is 360, not 180.
float Mathf::LerpAngle(float a, float b, float t) {
  float delta = Repeat(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return a + delta * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  // From 350 to 10 with a step of 5, the turn is 20, so this moves from 350 towards 370 and
  // returns 355.
  return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

// With length 3, t = 4 gives 3 - |4 - 3| = 2, on the way back down.
float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  if (deltaTime < 0) deltaTime = Time::deltaTime();
  if (deltaTime <= 0) return current;  // no time passed: nothing moves, velocity kept
  // Critically damped spring with a cubic approximation of exp(-omega dt).
  smoothTime = Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * e;
  float output = target + (change + temp) * e;
  // Never overshoot the target.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    currentVelocity = (output - originalTo) / deltaTime;
  }
  return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

int Mathf::NextPowerOfTwo(int value) {
  if (value <= 0) return 0;
  if (value > (1 << 30)) return 1 << 30;  // the largest int power of two
  // Subtracting one first lets exact powers map to themselves. The shifts then fill every bit
  // below the highest: 17 becomes 16, then 31, and returns 32.
  unsigned v = static_cast<unsigned>(value) - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int>(v + 1);
}

int Mathf::ClosestPowerOfTwo(int value) {
  if (value <= 0) return 0;
  int next = NextPowerOfTwo(value);
  if (next == value) return value;
  int prev = next >> 1;
  if (next == (1 << 30) && value > next) return next;
  // Ties go up: 12 lies 4 from both 8 and 16 and gives 16, while 11 gives 8.
  return (value - prev) < (next - value) ? prev : next;
}

}  // namespace kestrel::engine
