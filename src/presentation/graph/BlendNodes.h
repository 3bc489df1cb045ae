#pragma once
// Parameter-driven blends over the distinct motions of their asset's
// entries. Weights are recomputed in the first update after activation and
// then only in frames in which a parameter the node reads was set; unchanged
// weights are not sent to the engine. An asset without entries gives a
// mixer without inputs: the node plays nothing.

#include <memory>

#include "core/animgraph/GraphNodeBases.h"
#include "presentation/graph/GraphStats.h"
#include "presentation/graph/NodeAssets.h"

namespace kestrel {

/// A mixer whose child i plays the asset's ChildMotions[i].
template <class TNode, class TAsset>
class MotionMixerNode : public MixerGraphNode<TNode, TAsset> {
 public:
  void Init(GraphOwner* owner, const TAsset* asset, GraphNode* parent, bool active) {
    MixerGraphNode<TNode, TAsset>::Init(owner, asset, asset ? asset->ChildMotions.Count() : 0, parent, active);
  }

 protected:
  std::unique_ptr<GraphNode> CreateChild(const TAsset& asset, int index, GraphOwner& owner, bool active) override {
    return asset.ChildMotions.At(index).CreateNode(owner, this, active);
  }
};

/// Between the two entries around the parameter on a line of thresholds.
class Blend1DNode final : public MotionMixerNode<Blend1DNode, Blend1DAsset> {
 protected:
  bool NeedsWeightUpdate() override;
  void ApplyWeights() override;

 private:
  // The run's line for this blend's parameter, found once (the stats' map keeps its entries).
  GraphRunStats::BlendLine* stats_ = nullptr;
};

/// Gradient bands over entries in a plane; pairs of entries at one position
/// are ignored, and when no band covers the point the nearest entry takes it all.
class Blend2DNode final : public MotionMixerNode<Blend2DNode, Blend2DAsset> {
 protected:
  bool NeedsWeightUpdate() override;
  void ApplyWeights() override;
};

/// Between the two entries whose directions enclose the parameter vector's,
/// scaled by its length; the centre entry (or, without one, every entry
/// evenly) takes the rest. When the two neighbours are collinear, the one at
/// the nearer angle takes the weight, scaled as an exact match is; a share
/// that solves negative (neighbours over half a turn apart) counts 0.
class DirectionalBlendNode final : public MotionMixerNode<DirectionalBlendNode, DirectionalBlendAsset> {
 protected:
  bool NeedsWeightUpdate() override;
  void ApplyWeights() override;
};

}  // namespace kestrel
