#pragma once
// A state machine driven by graph parameters alone: an int parameter picks
// the state, a float parameter gives the time, optional ones give the entry
// time and the state entered from. Each step derives the entering state's
// weight and play time from them, so the same parameters always give the
// same pose. Entering cross-fades over the transition's fade (or the
// state's own); other states are scaled down so the inputs sum to 1, and
// states at weight 0 are switched off (or disconnected). Without a state
// the machine fades out. Between parameter changes it rests once the state
// is at full weight.

#include <optional>

#include "presentation/graph/ContainerNode.h"
#include "presentation/graph/NodeAssets.h"
#include "presentation/graph/StateNode.h"

namespace kestrel {

class StateMachineNode final : public ContainerNode<StateMachineNode, StateMachineAsset> {
 public:
  StateMachineNode() : ContainerNode(false, [this](float dt) { Step(dt); }) {}

  void Init(GraphOwner* owner, const StateMachineAsset* asset, GraphNode* parent, bool active);

  /// The per-frame step.
  void Step(float deltaTime);

  int currentState() const { return currentState_; }
  int fromState() const { return fromState_; }
  bool running() const { return running_; }

  /// Only the mixer's own time: the step times the children.
  void SetTime(float t) override;
  float GetWeight() const override { return ComputeWeight(cachedWeight_); }
  void Invalidate() override;

 protected:
  void OnEnable() override;
  void RestoreState() override;
  void SaveState() override;

 private:
  void ReadParameters();
  void FadeOut(float now, float fade);
  static void CountEntry(const StateMachineAsset& a, const MachineState& state);
  void ApplyActivity();
  void DropEmptyState(int input, StateNode& state);
  float Weight(int input) const { return mixer_.GetInputWeight(input); }
  /// The id when the parameter is named, else -1.
  static int Id(const ParamName& name) { return name.Id; }

  engine::AnimationMixerPlayable mixer_;
  int currentState_ = -1;
  float entryTime_ = 0.0f;
  int fromState_ = -2;
  bool running_ = false;
  bool justEntered_ = false;
  float fadeBase_ = 0.0f;
  float timeOffset_ = 0.0f;
  mutable std::optional<float> cachedWeight_;
};

}  // namespace kestrel
