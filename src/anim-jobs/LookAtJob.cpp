/*
 * Finds how far a look direction may be pulled toward the target, then turns bones by that amount.
 * The spine and head solvers both pass a start and a wanted direction to ComputeChainDirections
 * and hand the results to AimAt, which blends each bone's rotation by weight. The spine is solved
 * first, so the head starts from the pose that the spine turn has left in the stream.
 */
#include "anim-jobs/LookAtJob.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

using engine::Quaternion;
using engine::Vector3;

Vector3 LookAtBone::GetDirection(const engine::AnimationStream& stream) const {
  return Handle.GetRotation(stream) * LocalForward;
}

void LookAtBone::AimAt(const engine::AnimationStream& stream, Vector3 direction, float weight) const {
  if (!IsValid(stream)) return;
  const Quaternion q = GetRotation(stream);
  const Vector3 current = q * LocalForward;
  const Quaternion aimed = Quaternion::FromToRotation(current, direction) * q;
  SetRotation(stream, Quaternion::Lerp(q, aimed, weight));
}

Vector3 LookAtBone::GetPosition(const engine::AnimationStream& stream) const {
  return IsValid(stream) ? Handle.GetPosition(stream) : Vector3::zero();
}

Quaternion LookAtBone::GetRotation(const engine::AnimationStream& stream) const {
  return IsValid(stream) ? Handle.GetRotation(stream) : Quaternion::identity();
}

// Unlike the two reads above, this does not test the handle; AimAt does so before calling it.
void LookAtBone::SetRotation(const engine::AnimationStream& stream, Quaternion rotation) const {
  Handle.SetRotation(stream, rotation);
}

// Spine[0] is returned untested as the last resort, so both solvers check it before asking for the
// chain's direction.
const LookAtBone& LookAtJob::ChainBase(const engine::AnimationStream& stream) const {
  if (Spine[2].IsValid(stream)) return Spine[2];
  if (Spine[1].IsValid(stream)) return Spine[1];
  return Spine[0];
}

Vector3 LookAtJob::GetChainBasePosition(const engine::AnimationStream& stream) const {
  return ChainBase(stream).GetPosition(stream);
}

Vector3 LookAtJob::GetChainBaseDirection(const engine::AnimationStream& stream) const {
  return ChainBase(stream).GetDirection(stream);
}

// Writes directions between `from` and `to`, scaled by a falloff. With limit 0.5 and a target 120
// degrees away, o is 0.333, m is 0.75 and l is 0.667; two sine passes lift l to about 0.978, so a
// single bone is pulled about 88 degrees. Up to 90 degrees both factors stay 1. A limit of 0 or
// less skips the falloff, and 1 or more gives no pull.
void LookAtJob::ComputeChainDirections(Vector3* dirs, int length, int count, Vector3 from, Vector3 to,
                                       float limit) const {
  if (limit >= 1) {
    std::fill(dirs, dirs + length, from);
    return;
  }
  const float angle = Vector3::Angle(from, to);
  float m = 1, l = 1;
  if (limit > 0) {
    const float o = 1 - angle / 180.0f;
    // At angle 0 the divisor is 0, but limit is below 1 here, so the quotient is minus infinity
    // and the clamp yields 1.
    m = std::clamp(1 - (limit - o) / (1 - o), 0.0f, 1.0f);
    l = std::clamp(o / limit, 0.0f, 1.0f);
  }
  constexpr float kPi = 3.1415927f;
  if (EaseIterations > 0) {
    l = std::sin(l * kPi / 2);
    // One pass has already run, so a setting of 2 gives two passes and 2.5 gives three.
    for (int passes = 1; EaseIterations > static_cast<float>(passes); ++passes) l = std::sin(l * kPi / 2);
  }
  if (count == 1) {
    dirs[0] = Vector3::Slerp(from, to, m * l);
    return;
  }
  if (count < 1) return;
  for (int i = 0; i < count && i < length; ++i) {
    // The count is at least 2 here, so the division holds; three bones sample the curve at 0, 0.5
    // and 1.
    const float w = SpineWeightCurveJob.Evaluate(1.0f / static_cast<float>(count - 1) * static_cast<float>(i));
    dirs[i] = Vector3::Slerp(from, to, m * (l * w));
  }
}

void LookAtJob::SolveSpine(const engine::AnimationStream& stream) const {
  if (SpineWeight <= 0 || !Spine[0].IsValid(stream)) return;
  const Vector3 p = Spine[0].GetPosition(stream);
  const Vector3 to = (Target - p).normalized();
  const int n = 1 + (Spine[1].IsValid(stream) ? 1 : 0) + (Spine[2].IsValid(stream) ? 1 : 0);
  Vector3 dirs[3];
  // Taken before any bone turns, so the computed directions share one start.
  const Vector3 from = GetChainBaseDirection(stream);
  ComputeChainDirections(dirs, 3, n, from, to, AngleLimit);
  for (int i = 0; i < 3; ++i) Spine[static_cast<size_t>(i)].AimAt(stream, dirs[i], SpineWeight);
}

void LookAtJob::SolveHead(const engine::AnimationStream& stream) const {
  if (HeadWeight <= 0 || !Head.IsValid(stream)) return;
  const Vector3 from = Spine[0].IsValid(stream) ? GetChainBaseDirection(stream) : Head.GetDirection(stream);
  const Vector3 toTarget = (Target - Head.GetPosition(stream)).normalized();
  // The head weight acts here and again in AimAt. At 0.5, a head looking along `from` with a
  // target 40 degrees off aims for 20 and turns 10, if the limit does not bite.
  const Vector3 to = Vector3::Lerp(from, toTarget, HeadWeight).normalized();
  Vector3 dirs[1];
  ComputeChainDirections(dirs, 1, 1, from, to, AngleLimit);
  Head.AimAt(stream, dirs[0], HeadWeight);
}

void LookAtJob::ProcessAnimation(engine::AnimationStream& stream) {
  SolveSpine(stream);
  SolveHead(stream);
}

}  // namespace kestrel
