/*
 * Builds one mixer input per layer of the asset and keeps the input weights in step with the
 * children. Two separate marks drive this: dirty_ asks the late step to copy the child weights to
 * the mixer, and cachedWeight_ holds the node's own weight until Invalidate drops it.
 */
#include "presentation/graph/LayerMixerNode.h"

namespace kestrel {

void LayerMixerNode::Init(GraphOwner* owner, const LayerMixerAsset* asset, GraphNode* parent, bool active) {
  ResetFlags();
  if (!owner) return;
  const int count = asset ? static_cast<int>(asset->Layers.size()) : 0;
  layerMixer_ = engine::AnimationLayerMixerPlayable::Create(owner->GetGraph(), count);
  SetPlayable(layerMixer_);
  children_.clear();
  children_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const GraphLayer& layer = asset->Layers[static_cast<size_t>(i)];
    AddChild(*owner, asset, i, layer.Motion, layerMixer_, 1.0f);
    // An empty slot keeps its index, so the later layers still match their mixer inputs.
    if (!children_[static_cast<size_t>(i)]) continue;
    layerMixer_.SetLayerAdditive(i, layer.Additive);
    if (engine::AvatarMask* mask = layer.Mask.get()) layerMixer_.SetLayerMaskFromAvatarMask(i, *mask);
  }
  AssetGraphNode::Init(owner, asset, parent, active);
}

float LayerMixerNode::GetWeight() const {
  if (cachedWeight_) return *cachedWeight_;
  float weight = 0.0f;
  for (const auto& child : children_) {
    if (!child) continue;
    // Weights of 0.3 and 0.8 give 0.8; a child at 1 or more ends the search.
    const float w = child->GetWeight();
    if (w >= 1.0f) {
      weight = 1.0f;
      break;
    }
    if (w > weight) weight = w;
  }
  cachedWeight_ = weight;
  return weight;
}

void LayerMixerNode::Invalidate() {
  dirty_ = true;
  // An empty cache means nobody has read the weight since the last call, so the parent need not be
  // told again.
  if (!cachedWeight_) return;
  cachedWeight_.reset();
  if (GraphNode* up = parent()) up->Invalidate();
}

void LayerMixerNode::UpdateLayerWeights() {
  if (!dirty_ || !layerMixer_.IsValid()) return;
  // Cleared before the reads, so an Invalidate raised during them counts for the next pass.
  dirty_ = false;
  for (int i = 0; i < GetChildCount(); ++i)
    if (const GraphNode* child = GetChild(i)) layerMixer_.SetInputWeight(i, child->GetWeight());
}

}  // namespace kestrel
