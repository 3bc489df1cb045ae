/*
 * Runs the hand-over as a small state machine over State[0]. A pending start takes up a whole
 * evaluation: it aligns the scene side with the animation, records the pose and clears the
 * command. Later evaluations either record again or blend, depending on Mode. The pose flows from
 * the stream bones into PoseCache (and into the scene bones at a following start), then from the
 * scene bones back into the stream while blending. Index i means the same bone in all three bone
 * arrays.
 */
#include "anim-jobs/RagdollJob.h"

#include <algorithm>

namespace kestrel {

using engine::Quaternion;
using engine::Vector3;

Vector3 SceneBone::GetPosition(const engine::AnimationStream& stream) const {
  return IsValid(stream) ? Handle.GetPosition(stream) : Vector3::zero();
}
Quaternion SceneBone::GetRotation(const engine::AnimationStream& stream) const {
  return IsValid(stream) ? Handle.GetRotation(stream) : Quaternion::identity();
}
void SceneBone::SetPosition(const engine::AnimationStream& stream, Vector3 position) const {
  Handle.SetPosition(stream, position);
}
void SceneBone::SetRotation(const engine::AnimationStream& stream, Quaternion rotation) const {
  Handle.SetRotation(stream, rotation);
}

void RagdollJob::Record(const engine::AnimationStream& stream) const {
  for (int i = 0; i < BoneCount; ++i) {
    const engine::TransformStreamHandle& bone = StreamBones[i];
    if (bone.IsValid(stream)) PoseCache[i] = {bone.GetLocalPosition(stream), bone.GetLocalRotation(stream)};
  }
}

void RagdollJob::ProcessAnimation(engine::AnimationStream& stream) {
  // Arrays a disposed node left behind, or fewer entries than the count: nothing to do.
  if (!State.IsCreated() || State.Length() < 1) return;
  const int count = std::min({BoneCount, PoseCache.Length(), SceneBones.Length(), StreamBones.Length()});
  // count falls below BoneCount only when an array is too short, say 10 entries for 12 bones. The
  // evaluation is then skipped whole and State stays as it was, so a pending start is still
  // pending next time.
  if (count != BoneCount) return;
  const RagdollState s = State[0];
  if (s.Command == kStart) {
    if (RootSceneHandle.IsValid(stream) && RootStreamHandle.IsValid(stream)) {
      RootSceneHandle.SetPosition(stream, RootStreamHandle.GetPosition(stream));
      RootSceneHandle.SetRotation(stream, RootStreamHandle.GetRotation(stream));
    }
    if (Mode == kFollow)
      for (int i = 0; i < BoneCount; ++i) {
        const engine::TransformSceneHandle& scene = SceneBones[i];
        const engine::TransformStreamHandle& bone = StreamBones[i];
        if (!scene.IsValid(stream) || !bone.IsValid(stream)) continue;
        scene.SetLocalPosition(stream, bone.GetLocalPosition(stream));
        scene.SetLocalRotation(stream, bone.GetLocalRotation(stream));
      }
    Record(stream);
    // Clearing the command makes the start run once; the blend time restarts at 0 while Duration
    // and DeltaTime carry over.
    State[0] = {0, 0, s.Duration, s.DeltaTime};
    return;
  }
  if (Mode == kRecord) {
    Record(stream);
    return;
  }
  if (Mode != kFollow) return;
  // With Elapsed 0.2, DeltaTime 0.05 and Duration 0.5 the curve is read at 0.25 / 0.5 = 0.5.
  const float t = s.Elapsed + s.DeltaTime;
  // A duration of 0 counts as a finished blend (full weight).
  const float c = WeightCurveJob.Evaluate(s.Duration > 0 ? std::clamp(t / s.Duration, 0.0f, 1.0f) : 1.0f);
  for (int i = 0; i < BoneCount; ++i) {
    const engine::TransformSceneHandle& scene = SceneBones[i];
    const engine::TransformStreamHandle& bone = StreamBones[i];
    if (!scene.IsValid(stream) || !bone.IsValid(stream)) continue;
    // At the default threshold of 0.85 a weight of 0.9 gives the body's exact pose, not nine
    // tenths of the way to it.
    if (c >= SnapThreshold) {
      bone.SetPosition(stream, scene.GetPosition(stream));
      bone.SetRotation(stream, scene.GetRotation(stream));
    } else {
      const Vector3 p = bone.GetPosition(stream);
      const Quaternion r = bone.GetRotation(stream);
      bone.SetPosition(stream, Vector3::Lerp(p, scene.GetPosition(stream), c));
      bone.SetRotation(stream, Quaternion::Lerp(r, scene.GetRotation(stream), c));
    }
  }
  State[0] = {s.Command, t, s.Duration, s.DeltaTime};
}

}  // namespace kestrel
