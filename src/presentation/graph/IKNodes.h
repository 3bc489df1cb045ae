#pragma once
// Leaf nodes of the animation graph that run an IK job instead of clips.
// HumanIKNode feeds the humanoid solve: hand goals and a look-at target set
// at run time, weights from its asset. LimbIKNode reaches one limb (its end
// bone and the two above it) toward a target. Both weigh 1 and have no
// children; setters take effect at the next evaluation and do nothing once
// the node's playable is gone.

#include "core/animgraph/GraphNodeBases.h"
#include "engine/Playable.h"
#include "presentation/graph/NodeAssets.h"
#include "anim-jobs/IKJobs.h"

namespace kestrel {

class HumanIKNode final : public AssetGraphNode<HumanIKNode, HumanIKAsset> {
 public:
  /// Weights from the asset clamped to 0..1 (all 1 without one); goals at the origin with zero rotations.
  void Init(GraphOwner* owner, const HumanIKAsset* asset, GraphNode* parent, bool active);
  void SetLeftHandGoal(float positionWeight, float rotationWeight, engine::Vector3 position,
                       engine::Quaternion rotation) {
    SetHandGoal(true, positionWeight, rotationWeight, position, rotation);
  }
  void SetRightHandGoal(float positionWeight, float rotationWeight, engine::Vector3 position,
                        engine::Quaternion rotation) {
    SetHandGoal(false, positionWeight, rotationWeight, position, rotation);
  }
  /// The eyes weight keeps the asset's value.
  void SetLookAt(float headWeight, float bodyWeight, float clampWeight, engine::Vector3 position);
  HumanIKJob GetJobData() const { return job_; }
  engine::AnimationScriptPlayable scriptPlayable() const { return scriptPlayable_; }
  float GetWeight() const override { return 1.0f; }

 protected:
  void Release() override;

 private:
  void SetHandGoal(bool left, float positionWeight, float rotationWeight, engine::Vector3 position,
                   engine::Quaternion rotation);
  void Push();
  HumanIKJob job_;
  engine::AnimationScriptPlayable scriptPlayable_;
};

class LimbIKNode final : public AssetGraphNode<LimbIKNode, LimbIKAsset> {
 public:
  /// A limb outside 0..3 is logged and leaves the node without a playable.
  void Init(GraphOwner* owner, const LimbIKAsset* asset, GraphNode* parent, bool active);
  void SetTarget(float positionWeight, float rotationWeight, engine::Vector3 position, engine::Quaternion rotation);
  LimbIKJob GetJobData() const { return job_; }
  engine::AnimationScriptPlayable scriptPlayable() const { return scriptPlayable_; }
  float GetWeight() const override { return 1.0f; }

 protected:
  /// Plays the job while the node is active, pauses it while not.
  void OnEnable() override;
  void OnDisable() override;
  void Release() override;

 private:
  LimbIKJob job_;
  engine::AnimationScriptPlayable scriptPlayable_;
};

}  // namespace kestrel
