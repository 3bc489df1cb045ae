#pragma once
// Layers of motion on one layer mixer, in the asset's order, each additive
// or blended over the ones below and optionally masked. A layer's weight is
// its child's weight, read again in the late pass of a frame in which
// something below invalidated the node; the node's own weight is its
// heaviest layer's, at most 1.

#include <optional>

#include "presentation/graph/ContainerNode.h"
#include "presentation/graph/NodeAssets.h"

namespace kestrel {

class LayerMixerNode final : public ContainerNode<LayerMixerNode, LayerMixerAsset> {
 public:
  LayerMixerNode() : ContainerNode(true, [this](float) { UpdateLayerWeights(); }) {}

  void Init(GraphOwner* owner, const LayerMixerAsset* asset, GraphNode* parent, bool active);

  float GetWeight() const override;
  /// Marks the layer weights for reading; passes up only once per recomputation.
  void Invalidate() override;
  /// The late step: each layer's input weight = its child's weight, when marked.
  void UpdateLayerWeights();
  engine::AnimationLayerMixerPlayable layerMixer() const { return layerMixer_; }

 private:
  engine::AnimationLayerMixerPlayable layerMixer_;
  bool dirty_ = true;
  mutable std::optional<float> cachedWeight_;
};

}  // namespace kestrel
