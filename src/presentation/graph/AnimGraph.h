#pragma once
// The engine component that owns one character's animation graph, beside its
// Animator: the graph with its animation output, a ticker at the top and the
// motion-set mixer below it, one node tree per motion set (exactly one set
// active; the owner cross-fades between sets), and the parameter, slot and
// callback stores of GraphOwner.
//
// The graph follows game time by default and is stepped by the frame loop:
// the ticker raises Tick from the graph's own frame preparation, with the
// graph's delta time, so all per-frame work of the owner and its nodes runs
// inside graph evaluation. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "core/animgraph/GraphNode.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/KindOf.h"
#include "engine/Playable.h"
#include "engine/ScriptableObject.h"

namespace kestrel {

/// A motion set: the root node asset of one tree and the fade into it.
class MotionSet final : public engine::ScriptableObject {
 public:
  float FadeDuration = 0.0f;
  engine::Ref<GraphNodeAsset> Root;
};

/// The playable at the top of the graph; raises Ticked with the frame's step.
class GraphTicker final : public engine::PlayableBehaviour {
 public:
  std::function<void(float)> Ticked;
  void PrepareFrame(engine::Playable playable, const engine::FrameData& info) override;
};

class AnimGraph final : public engine::Behaviour, public GraphOwner {
 public:
  AnimGraph();
  ~AnimGraph() override;

  /// The graph's time update mode (1: game time).
  int UpdateMode = static_cast<int>(engine::DirectorUpdateMode::GameTime);
  /// The rag-doll node's asset; may be empty.
  engine::Ref<GraphNodeAsset> RagdollAsset;

  /// Built on first use: named after the object and this component's id.
  engine::PlayableGraph GetGraph() override;
  bool HasGraph() const override { return graph_.IsValid(); }
  void DestroyGraph() override;
  /// The animator on this component's object.
  engine::Animator* GetAnimator() const override;
  engine::AnimationPlayableOutput GetOutput();
  engine::AnimationMixerPlayable GetSetMixer();
  /// Evaluates the graph once by `deltaTime` (0 re-poses without advancing).
  void Evaluate(float deltaTime);
  void SetUpdateMode(int mode);

  engine::Ref<MotionSet> GetMotionSet() const { return current_; }
  /// Asks for another set; the switch happens in the next tick. The same
  /// set again (two missing ones count as the same) does nothing.
  void SetActiveMotionSet(engine::Ref<MotionSet> set);
  /// The set a prefab starts with: kept until the component wakes, which registers it.
  void SetStartMotionSet(engine::Ref<MotionSet> set) { current_ = std::move(set); }
  /// Registers a set ahead of use (builds its tree, paused and disconnected).
  void AddMotionSet(engine::Ref<MotionSet> set);
  /// The root node and mixer input of a set (registered on first ask); (null, -1) for none.
  std::pair<GraphNode*, int> GetSetNode(const engine::Ref<MotionSet>& set);
  /// The node of the active set (null while none).
  GraphNode* GetActiveNode() const { return active_.first; }
  /// The first node of kind T in the active set's tree, depth first (null for none).
  template <class T>
  T* FindActiveNode() const {
    return FindIn<T>(active_.first);
  }

  /// The rag-doll node, made on first ask from RagdollAsset and placed
  /// between the tree and the output; null (logged) without an asset.
  GraphNode* GetRagdollNode();
  bool HasRagdollNode() const { return ragdoll_ != nullptr; }
  /// Whether graphs make their rag-doll node at once (the main game's setting).
  static void SetEagerRagdollSource(std::function<bool()> source);

  /// One step: the set switch and fade, then GraphOwner's tick steps. Raised by the ticker.
  void TickGraph(float deltaTime);

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  template <class T>
  static T* FindIn(GraphNode* node) {
    if (!node) return nullptr;
    if (auto* found = engine::KindCast<T>(node)) return found;
    for (int i = 0; i < node->GetChildCount(); ++i)
      if (T* found = FindIn<T>(node->GetChild(i))) return found;
    return nullptr;
  }
  void InitGraph();
  void UpdateGraph(float deltaTime);
  std::pair<GraphNode*, int> Register(const MotionSet& set);

  engine::Ref<MotionSet> current_;
  engine::PlayableGraph graph_;
  engine::AnimationPlayableOutput output_;
  engine::ScriptPlayable<GraphTicker> ticker_;
  engine::AnimationMixerPlayable setMixer_;
  float mixerInUse_ = 0.0f;
  std::map<int, std::pair<std::unique_ptr<GraphNode>, int>> setNodes_;  // by the set's instance id
  std::pair<GraphNode*, int> requested_{nullptr, -1};
  std::pair<GraphNode*, int> active_{nullptr, -1};
  std::unique_ptr<GraphNode> ragdoll_;
  bool awake_ = false;
  bool ticked_ = false;  // counted once in the run stats
};

}  // namespace kestrel
