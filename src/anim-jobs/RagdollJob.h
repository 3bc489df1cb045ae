#pragma once
// Hands a character's animated skeleton over to a physics rag-doll and back.
// While recording, the job keeps the animated local pose of every rag-doll
// bone, so the rag-doll can start in exactly that pose; while following, it
// blends the animated bones toward the rag-doll's bodies by a weight curve
// over the blend's duration and, once the weight reaches the snap threshold,
// copies them. A pending start command first snaps the rag-doll root to the
// animated root (and, when following, the rag-doll bones to the animated
// pose). The state and pose cache are native arrays the owning node shares;
// the job runs on the main thread inside the graph's evaluation, so they are
// never read and written at once.

#include <cstdint>

#include "engine/AnimationStream.h"
#include "engine/NativeArray.h"
#include "engine/Object.h"
#include "anim-jobs/SampledAnimationCurve.h"

namespace kestrel::engine {
class Rigidbody;
class Transform;
}  // namespace kestrel::engine

namespace kestrel {

struct RagdollState {
  /// 1: run the start step once (then 0); any other value: running.
  int32_t Command = 0;
  float Elapsed = 0;
  float Duration = 0;
  float DeltaTime = 0;
};

struct RagdollPoseEntry {
  engine::Vector3 LocalPosition;
  engine::Quaternion LocalRotation{0, 0, 0, 0};
};

/// A rag-doll body and the animated bone of the same name.
struct RagdollBone {
  engine::Ref<engine::Rigidbody> Rigidbody;
  engine::Ref<engine::Transform> Transform;
  engine::TransformStreamHandle StreamHandle;
};

/// A bone addressed through the scene; an invalid handle reads as the origin and identity.
struct SceneBone {
  engine::TransformSceneHandle Handle;

  bool IsValid(const engine::AnimationStream& stream) const { return Handle.IsValid(stream); }
  engine::Vector3 GetPosition(const engine::AnimationStream& stream) const;
  engine::Quaternion GetRotation(const engine::AnimationStream& stream) const;
  void SetPosition(const engine::AnimationStream& stream, engine::Vector3 position) const;
  void SetRotation(const engine::AnimationStream& stream, engine::Quaternion rotation) const;
};

struct RagdollJob {
  static constexpr int32_t kFollow = 0;
  static constexpr int32_t kRecord = 1;
  static constexpr int32_t kStart = 1;

  SampledAnimationCurve WeightCurveJob;
  int32_t Mode = kRecord;
  float SnapThreshold = 0.85f;
  engine::NativeArray<RagdollState> State;
  engine::TransformSceneHandle RootSceneHandle;
  engine::TransformStreamHandle RootStreamHandle;
  engine::NativeArray<RagdollPoseEntry> PoseCache;
  engine::NativeArray<engine::TransformSceneHandle> SceneBones;
  engine::NativeArray<engine::TransformStreamHandle> StreamBones;
  int32_t BoneCount = 0;

  void ProcessRootMotion(engine::AnimationStream&) {}
  void ProcessAnimation(engine::AnimationStream& stream);

 private:
  void Record(const engine::AnimationStream& stream) const;
};

}  // namespace kestrel
