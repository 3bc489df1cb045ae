#pragma once
// Plays its asset's motions one after another, exactly one at weight 1. A
// parent's SetTime picks the motion the time falls into by the motions'
// real-time lengths; each frame a motion whose playable reached its end
// hands over to the next. The last motion stays selected. Without motions
// the node plays nothing.

#include "core/PlayableWeightUtil.h"
#include "presentation/graph/ContainerNode.h"
#include "presentation/graph/NodeAssets.h"

namespace kestrel {

class SequenceNode final : public ContainerNode<SequenceNode, SequenceAsset> {
 public:
  SequenceNode() : ContainerNode(false, [this](float) { Advance(); }) {}

  void Init(GraphOwner* owner, const SequenceAsset* asset, GraphNode* parent, bool active);

  /// The selected motion; -1 before the first SetTime of an activation.
  int index() const { return index_; }
  void SetTime(float t) override;
  /// The durations of the motions before the selected one (as reported) plus its time.
  float GetTime() const override;
  float GetDuration() const override;
  float GetWeight() const override { return index_ < 0 ? 0.0f : 1.0f; }
  /// The per-frame step: the next motion once the current one's playable is at its end.
  void Advance();

 protected:
  void OnEnable() override;
  /// After the children are on: SetTime(0), so every activation restarts on the first motion.
  void RestoreState() override { SetTime(0.0f); }

 private:
  float RealLength(int i) const;

  engine::AnimationMixerPlayable mixer_;
  int index_ = -1;
};

}  // namespace kestrel
