#pragma once
// Base of the graph nodes that hold one child per motion of their asset on
// one mixer playable: the child list, the per-frame callback they register
// while active, and the children's teardown when the node is released.

#include <memory>
#include <vector>

#include "core/Log.h"
#include "core/animgraph/GraphNodeBases.h"
#include "presentation/graph/MotionRef.h"

namespace kestrel {

template <class TNode, class TAsset>
class ContainerNode : public AssetGraphNode<TNode, TAsset> {
  using Base = AssetGraphNode<TNode, TAsset>;

 public:
  int GetChildCount() const override { return static_cast<int>(children_.size()); }
  GraphNode* GetChild(int index) const override {
    return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)].get() : nullptr;
  }

  void Release() override {
    for (auto& child : children_)
      if (child) child->Teardown();
    children_.clear();
    Base::Release();
  }

 protected:
  /// The callback runs every frame while the node is active: late ones after
  /// every node's ordinary one.
  ContainerNode(bool late, GraphUpdateCallback step) : late_(late), step_(std::move(step)) {}

  /// Child `index` from `motion`, connected to input `index` of `mixer` at
  /// `weight`; a motion that makes no node is logged with the asset and
  /// leaves the input unconnected.
  void AddChild(GraphOwner& owner, const TAsset* asset, int index, const MotionRef& motion, engine::Playable& mixer,
                float weight) {
    std::unique_ptr<GraphNode> child = motion.CreateNode(owner, this, true);
    if (!child) {
      Log::ErrorFormatWithContext(asset, "Graph node asset {0}: the motion of input {1} makes no node",
                                  asset ? asset->name() : std::string("(none)"), index);
      return;
    }
    owner.GetGraph().Connect(child->GetPlayable(), 0, mixer, index);
    mixer.SetInputWeight(index, weight);
    children_[static_cast<size_t>(index)] = std::move(child);
  }

  void OnEnable() override {
    GraphNode::OnEnable();
    if (GraphOwner* owner = this->owner()) {
      if (late_) {
        owner->AddLateUpdateCallback(&step_);
      } else {
        owner->AddUpdateCallback(&step_);
      }
    }
  }
  void OnDisable() override {
    if (GraphOwner* owner = this->owner()) {
      if (late_) {
        owner->RemoveLateUpdateCallback(&step_);
      } else {
        owner->RemoveUpdateCallback(&step_);
      }
    }
    GraphNode::OnDisable();
  }

  std::vector<std::unique_ptr<GraphNode>> children_;

 private:
  const bool late_;
  const GraphUpdateCallback step_;
};

}  // namespace kestrel
