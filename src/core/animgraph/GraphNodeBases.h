#pragma once
// Generic bases of the concrete graph nodes.
//
// AssetGraphNode<TNode, TAsset>: a node built from a TAsset; TNode is the
// concrete class. MixerGraphNode<TNode, TAsset>: a node that mixes a fixed
// number of children through one mixer playable; it keeps the weights it
// last sent and sends a weight to the engine only when it changed, so a
// steady mixer costs no engine call per frame. PooledGraphObject<T>: small
// per-use objects taken from and given back to ListPool.
//
//   class BlendNode : public MixerGraphNode<BlendNode, BlendAsset> {
//     const GraphNodeAsset* GetChildAsset(const BlendAsset& a, int i) const override;
//     bool NeedsWeightUpdate() override;   // e.g. a parameter changed
//     void ApplyWeights() override;        // SetInputWeight for every input
//   };

#include <memory>
#include <vector>

#include "core/ArrayPool.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "core/TypeName.h"
#include "core/animgraph/GraphNode.h"

namespace kestrel {

template <class TNode, class TAsset>
class AssetGraphNode : public GraphNode {
 public:
  static std::unique_ptr<TNode> Create() { return std::make_unique<TNode>(); }

  AssetGraphNode() = default;

  void Init(GraphOwner* owner, const TAsset* asset, GraphNode* parent, bool active) {
    asset_ = asset;
    GraphNode::Init(owner, asset, parent, active);
  }
  void Release() override {
    GraphNode::Release();
    asset_ = nullptr;
  }

  /// Null before Init and after Release.
  const TAsset* asset() const { return asset_; }

 protected:
  const TAsset* asset_ = nullptr;
};

template <class TNode, class TAsset>
class MixerGraphNode : public AssetGraphNode<TNode, TAsset> {
  using Base = AssetGraphNode<TNode, TAsset>;

 public:
  MixerGraphNode() : updateCallback_([this](float deltaTime) { Update(deltaTime); }) {}

  const std::vector<std::unique_ptr<GraphNode>>& GetChildren() const { return children_; }
  int GetChildCount() const override { return static_cast<int>(children_.size()); }
  GraphNode* GetChild(int index) const override {
    return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)].get() : nullptr;
  }

  /// Creates the mixer with `childCount` inputs and one child node per input
  /// from GetChildAsset; a missing child asset is logged and its input left
  /// unconnected. Then the asset node's Init.
  void Init(GraphOwner* owner, const TAsset* asset, int childCount, GraphNode* parent, bool active) {
    this->ResetFlags();
    if (!owner) {
      Log::ErrorFormat("Mixer node {0}: no graph owner", TypeName<TNode>());
      return;
    }
    if (childCount < 0) {
      Log::ErrorFormatWithContext(asset, "Mixer node asset {0}: negative child count {1}", AssetName(asset), childCount);
      childCount = 0;
    }
    children_.clear();
    children_.resize(static_cast<size_t>(childCount));
    engine::PlayableGraph graph = owner->GetGraph();
    engine::AnimationMixerPlayable mixer = engine::AnimationMixerPlayable::Create(graph, childCount);
    this->SetPlayable(mixer);
    // Children are built enabled: they run whenever the mixer itself is active,
    // however the mixer was built (a state machine builds its states off).
    for (int i = 0; i < childCount; ++i) {
      std::unique_ptr<GraphNode> child = asset ? CreateChild(*asset, i, *owner, true) : nullptr;
      if (child) {
        graph.Connect(child->GetPlayable(), 0, mixer, i);
      } else {
        Log::ErrorFormatWithContext(asset, "Mixer node asset {0}: the child asset of input {1} is missing",
                                    AssetName(asset), i);
      }
      children_[static_cast<size_t>(i)] = std::move(child);
    }
    Base::Init(owner, asset, parent, active);
  }

  float GetTime() const { return static_cast<float>(this->GetPlayable().GetTime()); }
  float GetDuration() const { return static_cast<float>(this->GetPlayable().GetDuration()); }
  float GetSpeed() const { return static_cast<float>(this->GetPlayable().GetSpeed()); }

  /// Tears the children down in input order, then releases this node.
  void ReleaseChildren() {
    for (auto& child : children_)
      if (child) child->Teardown();
    children_.clear();
    Base::Release();
  }
  void Release() override { ReleaseChildren(); }

  /// Recomputes the weights when marked dirty (every enable) or when the mixer asks for it.
  void Update(float /*deltaTime*/) {
    if (!weightsDirty_ && !NeedsWeightUpdate()) return;
    weightsDirty_ = false;
    ApplyWeights();
  }

  /// Sends the weight of input `index` to the engine unless it already has it.
  void SetInputWeight(int index, float weight) {
    if (!hasWeights_) {
      Log::ErrorFormat("Mixer node {0}: input weight set while disabled", TypeName<TNode>());
      return;
    }
    if (index < 0 || index >= GetChildCount()) {
      Log::ErrorFormat("Mixer node {0}: input {1} out of range (0..{2})", TypeName<TNode>(), index,
                       GetChildCount() - 1);
      return;
    }
    float& last = weights_[static_cast<size_t>(index)];
    if (last == weight) return;
    last = weight;
    engine::Playable mixer = this->GetPlayable();
    mixer.SetInputWeight(index, weight);
  }

  /// The weight last sent to input `index` (0 while disabled or out of range).
  float GetCachedWeight(int index) const {
    return hasWeights_ && index >= 0 && index < GetChildCount() ? weights_[static_cast<size_t>(index)] : 0.0f;
  }
  bool weightsDirty() const { return weightsDirty_; }

 protected:
  /// The node asset of input `index` (mixers whose children are node assets).
  virtual const GraphNodeAsset* GetChildAsset(const TAsset& /*asset*/, int /*index*/) const { return nullptr; }
  /// The child node of input `index`; by default the node of GetChildAsset.
  virtual std::unique_ptr<GraphNode> CreateChild(const TAsset& asset, int index, GraphOwner& owner, bool active) {
    return GraphNodeFactory::CreateNode(GetChildAsset(asset, index), owner, this, active);
  }
  /// Whether the weights must be recomputed although no dirty mark is set.
  virtual bool NeedsWeightUpdate() = 0;
  /// Recomputes the weights and sets each through SetInputWeight.
  virtual void ApplyWeights() = 0;
  /// For the concrete mixers' own weight state; the base never calls it.
  virtual void ResetWeights() {}
  virtual float GetWeightScale() const { return 1.0f; }

  void OnEnable() override {
    GraphNode::OnEnable();
    GraphOwner* owner = this->owner();
    if (!owner) {
      Log::ErrorFormat("Mixer node {0}: enabled before Init", TypeName<TNode>());
      return;
    }
    const int count = GetChildCount();
    weights_ = ArrayPool::Rent<float>(count);
    hasWeights_ = true;
    const engine::Playable& mixer = this->GetPlayable();
    for (int i = 0; i < count; ++i) weights_[static_cast<size_t>(i)] = mixer.GetInputWeight(i);
    owner->AddUpdateCallback(&updateCallback_);
    weightsDirty_ = true;
  }

  void OnDisable() override {
    if (GraphOwner* owner = this->owner()) owner->RemoveUpdateCallback(&updateCallback_);
    if (hasWeights_) ArrayPool::Return(std::move(weights_));
    weights_ = {};
    hasWeights_ = false;
    GraphNode::OnDisable();
  }

 private:
  static std::string AssetName(const TAsset* asset) { return asset ? asset->name() : std::string("(null)"); }

  const GraphUpdateCallback updateCallback_;
  bool weightsDirty_ = true;
  bool hasWeights_ = false;
  std::vector<std::unique_ptr<GraphNode>> children_;
  std::vector<float> weights_;
};

/// A pooled graph object of concrete type T (T derives from PooledGraphObject<T>).
template <class T>
class PooledGraphObject : public PooledGraphObjectBase {
 public:
  /// A stored instance, or a new one.
  static std::unique_ptr<T> Create() { return ListPool::Get<T>(); }

  /// Clears the reference and gives the object to the pool; an object of
  /// another type is logged and freed instead.
  static void Release(std::unique_ptr<PooledGraphObjectBase> object) {
    if (!object) return;
    object->Reset();
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed) {
      PooledGraphObjectBase& o = *object;
      Log::ErrorFormat("PooledGraphObject: a {0} cannot be released as a {1}", TypeName(typeid(o)), TypeName<T>());
      return;
    }
    object.release();
    ListPool::Release(std::unique_ptr<T>(typed));
  }
  static void Release(std::unique_ptr<T> object) {
    if (!object) return;
    object->Reset();
    ListPool::Release(std::move(object));
  }

  PooledGraphObject() = default;

 protected:
  void ReturnToPool(std::unique_ptr<PooledGraphObjectBase> self) override { Release(std::move(self)); }
};

}  // namespace kestrel
