#pragma once
// Pairs a character with a physical rag-doll from the object pool: every
// rigid body of the rag-doll is matched to the character's bone of the same
// name, and the rag-doll job runs over the pairs. While the rag-doll is off,
// its instance is hidden and the job records the animated pose; switching it
// on moves the instance onto the character, poses its bones from the last
// recorded pose, shows it and lets the job blend the animated skeleton over
// to the bodies.

#include <memory>
#include <vector>

#include "core/animgraph/GraphNodeBases.h"
#include "engine/GameObject.h"
#include "engine/Playable.h"
#include "engine/physics/Collider.h"
#include "presentation/graph/NodeAssets.h"
#include "anim-jobs/RagdollJob.h"

namespace kestrel {

class PoseSnapshot;

class RagdollNode final : public AssetGraphNode<RagdollNode, RagdollAsset> {
 public:
  /// The name every rag-doll instance gets.
  static constexpr const char* kInstanceName = "Ragdoll";

  ~RagdollNode() override;
  /// A missing prefab (or no instance from the pool) is logged and leaves
  /// the node without an instance and without bones; a body without a bone
  /// of its name is logged and skipped.
  void Init(GraphOwner* owner, const RagdollAsset* asset, GraphNode* parent, bool active);
  /// Nothing once the instance is gone.
  void Activate(bool on);
  bool IsRagdollActive() const { return job_.Mode == RagdollJob::kFollow; }

  engine::Ref<engine::GameObject> Instance;
  std::vector<engine::Ref<engine::Collider>> Colliders;
  std::unique_ptr<std::vector<RagdollBone>> Bones;

  RagdollJob GetJobData() const { return job_; }
  engine::AnimationScriptPlayable scriptPlayable() const { return scriptPlayable_; }
  float GetWeight() const override { return 1.0f; }

 protected:
  /// Returns the instance to the pool and frees the job's arrays.
  void Release() override;

 private:
  engine::Ref<PoseSnapshot> poseSnapshot_;
  RagdollJob job_;
  engine::AnimationScriptPlayable scriptPlayable_;
};

}  // namespace kestrel
