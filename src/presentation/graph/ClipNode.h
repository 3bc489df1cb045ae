#pragma once
// The clip leaf of the animation graph: one clip through a clip playable.
// Through its asset's time slot it parks its play position (as a fraction of
// the clip) in the owner's slots when its tree is switched off, and picks it
// up when a tree using the same slot comes on, so a walk cycle keeps its
// phase across a change of motion set or state. The controller leaf runs an
// animator controller inside the graph.

#include <memory>

#include "core/animgraph/GraphNodeBases.h"
#include "core/animgraph/ParamName.h"
#include "engine/AnimationClip.h"

namespace kestrel {

class ClipNode;

class ClipAsset final : public GraphNodeAsset {
 public:
  std::shared_ptr<engine::AnimationClip> Clip;
  /// Where the node parks its normalised time; none (id -1) keeps nothing.
  ParamName TimeSlot;

  void ResolveIds() override { TimeSlot.ResolveId(); }
  void CopyFrom(const GraphNodeAsset& other) override;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

class ClipNode final : public AssetGraphNode<ClipNode, ClipAsset> {
 public:
  /// From the asset's clip, with the asset's behaviours and time slot.
  void Init(GraphOwner* owner, const ClipAsset* asset, GraphNode* parent, bool active);
  /// From a bare clip: no asset, so no behaviours and no time slot.
  void InitClip(GraphOwner* owner, std::shared_ptr<engine::AnimationClip> clip, GraphNode* parent, bool active);

  engine::AnimationClipPlayable clipPlayable() const { return clipPlayable_; }
  const std::shared_ptr<engine::AnimationClip>& clip() const { return clip_; }

  void SetTime(float t) override;
  float GetTime() const override;
  /// The clip's length, whatever the speed (callers divide by GetSpeed for real time).
  float GetDuration() const override { return clip_ ? clip_->length() : 0.0f; }
  float GetSpeed() const override;
  float GetWeight() const override { return 1.0f; }

 protected:
  void RestoreState() override;
  void SaveState() override;
  void Release() override;

 private:
  void Build(GraphOwner* owner, std::shared_ptr<engine::AnimationClip> clip);
  int SlotId() const;

  engine::AnimationClipPlayable clipPlayable_;
  std::shared_ptr<engine::AnimationClip> clip_;
};

class ControllerAsset;

/// Runs a controller inside the graph through a controller playable: the
/// graph's time steps the controller's own states and transitions.
class ControllerNode final : public AssetGraphNode<ControllerNode, ControllerAsset> {
 public:
  void Init(GraphOwner* owner, const ControllerAsset* asset, GraphNode* parent, bool active);
  engine::AnimatorControllerPlayable controllerPlayable() const { return controllerPlayable_; }
  float GetWeight() const override { return 1.0f; }

 protected:
  void Release() override;

 private:
  engine::AnimatorControllerPlayable controllerPlayable_;
};

}  // namespace kestrel
