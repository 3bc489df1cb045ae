#pragma once
// One state of a state machine that can be entered through transitions with
// their own motion: it mixes the state's main motion (input 0, may be
// missing) with those transition motions (inputs 1..n). Entering through
// such a transition plays its motion first and cross-fades into the main
// motion near its end; the main motion then runs with its time shifted by
// the transition motion's length. Made only by the state machine.

#include <memory>
#include <optional>
#include <vector>

#include "core/animgraph/GraphNode.h"

namespace kestrel {

class StateNode final : public GraphNode {
 public:
  /// Takes the main node (re-parented here; may be null) and room for
  /// `transitionCount` transition motions; the node starts disabled.
  void Init(GraphOwner* owner, std::unique_ptr<GraphNode> main, GraphNode* parent, int transitionCount);
  /// Stores transition motion `index` (1..n).
  void SetTransitionChild(int index, std::unique_ptr<GraphNode> node);
  /// The mixer over every child, all at 0, then the main motion at full weight.
  void BuildMixer();

  /// Selects child `index` (0 the main motion). When it is the transition
  /// motion `transition`, it takes f / blendDuration of the weight (clamped
  /// to 0..1) and the main motion the rest, with f the time left before its
  /// end (in seconds, or as a fraction of its length); otherwise the main
  /// motion takes it all. Unchanged weights invalidate nothing.
  void SetActiveChild(int index, bool blendInSeconds, int transition, float blendDuration, float time);
  /// The real length of the chosen transition motion, 0 for none.
  float TransitionLength() const;
  /// The real length (duration / speed) of child `index`, 0 when it is missing.
  float RealLength(int index) const;

  GraphNode* main() const { return GetChild(0); }
  int activeIndex() const { return activeIndex_; }
  int transitionIndex() const { return transitionIndex_; }

  int GetChildCount() const override { return static_cast<int>(children_.size()); }
  GraphNode* GetChild(int index) const override {
    return index >= 0 && index < GetChildCount() ? children_[static_cast<size_t>(index)].get() : nullptr;
  }
  /// With the main motion selected: its time is t less the transition
  /// motion's length (never below 0); else the selected motion gets t.
  void SetTime(float t) override;
  float GetTime() const override;
  float GetDuration() const override;
  float GetSpeed() const override;
  float GetWeight() const override { return ComputeWeight(cachedWeight_); }
  void Invalidate() override;
  void Release() override;

 private:
  std::vector<std::unique_ptr<GraphNode>> children_;
  engine::AnimationMixerPlayable mixer_;
  int activeIndex_ = -1;
  int transitionIndex_ = -1;
  mutable std::optional<float> cachedWeight_;
};

}  // namespace kestrel
