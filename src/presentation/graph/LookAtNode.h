#pragma once
// The look-at leaf of the animation graph: binds the head and up to three
// spine bones of its asset (a spine value of 55 takes the parent of the bone
// before), records each bone's local look axis (the character's forward at
// creation, in the bone's frame) and runs the look-at job. The target and
// weights change at run time through SetTarget.

#include "core/animgraph/GraphNodeBases.h"
#include "engine/Playable.h"
#include "presentation/graph/NodeAssets.h"
#include "anim-jobs/LookAtJob.h"

namespace kestrel {

class LookAtNode final : public AssetGraphNode<LookAtNode, LookAtAsset> {
 public:
  /// A bone the animator lacks is logged and leaves its binding empty (skipped by the job).
  void Init(GraphOwner* owner, const LookAtAsset* asset, GraphNode* parent, bool active);
  /// The weights are stored as given (not scaled by the asset's Weight); nothing once disposed.
  void SetTarget(float headWeight, float spineWeight, float angleLimit, engine::Vector3 target);
  LookAtJob GetJobData() const { return job_; }
  engine::AnimationScriptPlayable scriptPlayable() const { return scriptPlayable_; }
  float GetWeight() const override { return 1.0f; }

 protected:
  void Release() override;

 private:
  LookAtJob job_;
  engine::AnimationScriptPlayable scriptPlayable_;
};

}  // namespace kestrel
