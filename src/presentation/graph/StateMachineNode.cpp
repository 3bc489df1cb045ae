/*
 * Selects a state from an integer parameter and fades its child in on a mixer, using a time
 * parameter as its clock. Step reads changed parameters through ReadParameters, works out weight
 * and local time for the current state, and lets ApplyActivity match the children's enabled flags
 * to the weights. Once a fade and its transition motion are over, running_ goes false and Step
 * does nothing more than watch the parameters. justEntered_ marks the first step after an entry,
 * and several states may share one child.
 */
#include "presentation/graph/StateMachineNode.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/PlayableWeightUtil.h"
#include "presentation/graph/GraphStats.h"

namespace kestrel {

void StateMachineNode::Init(GraphOwner* owner, const StateMachineAsset* asset, GraphNode* parent, bool active) {
  ResetFlags();
  if (!owner || !asset) return;
  const int count = asset->ChildMotions.Count();
  children_.clear();
  children_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const MotionRef& motion = asset->ChildMotions.At(i);
    const auto* transitions =
        static_cast<size_t>(i) < asset->TransitionMotions.size() ? asset->TransitionMotions[i].get() : nullptr;
    // A child with transition motions is wrapped in a StateNode, which holds the main motion as
    // child 0 and the transitions from 1 on. Other children go straight onto the machine's mixer.
    if (transitions && !transitions->empty()) {
      auto state = std::make_unique<StateNode>();
      state->Init(owner, motion.CreateNode(*owner, this, true), this, static_cast<int>(transitions->size()));
      for (size_t j = 0; j < transitions->size(); ++j) {
        std::unique_ptr<GraphNode> node = (*transitions)[j].CreateNode(*owner, state.get(), true);
        if (!node) {
          Log::ErrorFormatWithContext(asset, "State machine {0}: transition motion {1} of child {2} makes no node",
                                      asset->name(), j + 1, i);
          // The slot stays empty and the later motions keep their numbers, so a transition's
          // MotionIndex still points at the right one.
          continue;
        }
        engine::Playable(node->GetPlayable()).Pause();
        state->SetTransitionChild(static_cast<int>(j) + 1, std::move(node));
      }
      state->BuildMixer();
      children_[static_cast<size_t>(i)] = std::move(state);
    } else {
      children_[static_cast<size_t>(i)] = motion.CreateNode(*owner, this, false);
      if (!children_[static_cast<size_t>(i)])
        Log::ErrorFormatWithContext(asset, "State machine {0}: the motion of child {1} makes no node; its states play nothing",
                                    asset->name(), i);
    }
  }
  engine::PlayableGraph graph = owner->GetGraph();
  mixer_ = engine::AnimationMixerPlayable::Create(graph, count);
  SetPlayable(mixer_);
  for (int i = 0; i < count; ++i) {
    // With DisconnectInactive the inputs start unconnected, and Step connects a child when it
    // enables it.
    if (!asset->DisconnectInactive)
      if (GraphNode* child = GetChild(i)) graph.Connect(child->GetPlayable(), 0, mixer_, i);
    mixer_.SetInputWeight(i, 0.0f);
  }
  AssetGraphNode::Init(owner, asset, parent, active);
}

void StateMachineNode::OnEnable() {
  ContainerNode::OnEnable();
  if (!asset_ || !mixer_.IsValid()) return;
  // Children that are on at this point are switched off again, so that Step alone decides which
  // one plays and starts it through its normal entry path.
  for (int i = 0; i < GetChildCount(); ++i) {
    GraphNode* child = GetChild(i);
    if (!child || !child->enabled()) continue;
    child->SetEnabled(false);
    mixer_.SetInputWeight(i, 0.0f);
    if (asset_->DisconnectInactive) mixer_.DisconnectInput(i);
  }
  const GraphOwner& o = *owner();
  fadeBase_ = timeOffset_ = 0.0f;
  running_ = justEntered_ = true;
  const StateMachineAsset& a = *asset_;
  // Without an entry time parameter the state counts as entered now, at the current value of the
  // clock.
  entryTime_ = o.GetFloat(Id(a.EntryTimeParameter) >= 0 ? a.EntryTimeParameter.Id : a.TimeParameter.Id);
  // -2 is a negative index, so Step finds no previous state whose values it could save.
  fromState_ = Id(a.FromStateParameter) >= 0 ? a.StateIndexForValue(o.GetInt(a.FromStateParameter.Id)) : -2;
  currentState_ = a.StateIndexForValue(o.GetInt(a.StateParameter.Id));
}

void StateMachineNode::RestoreState() {
  if (!asset_ || !owner() || !mixer_.IsValid()) return;
  for (const MachineState& state : asset_->States)
    if (state.ChildIndex >= 0 && state.ChildIndex < GetChildCount() && state.WeightSlot.Id != -1)
      mixer_.SetInputWeight(state.ChildIndex, owner()->GetSlotFloat(state.WeightSlot.Id, 0.0f));
}

void StateMachineNode::SaveState() {
  if (!asset_ || !owner() || !mixer_.IsValid()) return;
  for (const MachineState& state : asset_->States)
    if (state.ChildIndex >= 0 && state.ChildIndex < GetChildCount() && state.WeightSlot.Id != -1)
      owner()->SetSlotFloat(state.WeightSlot.Id, Weight(state.ChildIndex));
}

// Moves just the mixer's own time. The states get theirs in Step, from the time parameter.
void StateMachineNode::SetTime(float t) {
  if (externallyTimed() || !mixer_.IsValid()) return;
  mixer_.SetTime(mixer_.GetSpeed() * t);
}

void StateMachineNode::Invalidate() {
  // An empty cache ends the climb here; otherwise the parents' weights, which depend on this one,
  // are dropped as well.
  if (!cachedWeight_) return;
  cachedWeight_.reset();
  if (GraphNode* up = parent()) up->Invalidate();
}

void StateMachineNode::ReadParameters() {
  const GraphOwner& o = *owner();
  const StateMachineAsset& a = *asset_;
  if (o.HasChanged(a.StateParameter.Id)) {
    if (a.EntryTimeParameter.Id < 0) entryTime_ = o.GetFloat(a.TimeParameter.Id);
    // Has to run before currentState_ is overwritten, since the old current state becomes the one
    // being left.
    if (a.FromStateParameter.Id < 0) fromState_ = currentState_;
    currentState_ = a.StateIndexForValue(o.GetInt(a.StateParameter.Id));
    running_ = justEntered_ = true;
  }
  if (a.EntryTimeParameter.Id >= 0 && o.HasChanged(a.EntryTimeParameter.Id)) {
    entryTime_ = o.GetFloat(a.EntryTimeParameter.Id);
    // A new entry time retimes the running fade but is not a new entry, so justEntered_ stays as
    // it is.
    running_ = true;
  }
  if (a.FromStateParameter.Id >= 0 && o.HasChanged(a.FromStateParameter.Id)) {
    fromState_ = a.StateIndexForValue(o.GetInt(a.FromStateParameter.Id));
    running_ = true;
  }
}

void StateMachineNode::Step(float deltaTime) {
  if (!asset_ || !owner() || !mixer_.IsValid()) return;
  ReadParameters();
  if (!running_) return;
  GraphOwner& o = *owner();
  const StateMachineAsset& a = *asset_;
  const float now = o.GetFloat(a.TimeParameter.Id);
  if (currentState_ < 0 || currentState_ >= static_cast<int>(a.States.size())) {
    FadeOut(now, a.NoStateFade.GetValue(o));
    justEntered_ = false;
    return;
  }
  const MachineState& state = a.States[static_cast<size_t>(currentState_)];
  if (justEntered_) CountEntry(a, state);
  const StateTransition* transition = state.TransitionFrom(fromState_);
  if (justEntered_ && transition && transition->MotionIndex >= 1) ++GetGraphRunStats().transitionMotions;
  // A transition defined for the state being left brings its own fade time, which replaces the
  // state's default.
  const float fade = transition ? transition->FadeDuration : state.FadeDuration.GetValue(o);
  const int input = state.ChildIndex;
  GraphNode* node = GetChild(input);
  if (!node) {  // nothing to play, or a motion that made no node
    FadeOut(now, fade);
    justEntered_ = false;
    return;
  }
  if (justEntered_) fadeBase_ = timeOffset_ = 0.0f;
  if (!node->enabled()) {
    // The outgoing state parks its values (a clip's phase) for the incoming one to pick up.
    o.ClearSlots();
    if (fromState_ >= 0 && fromState_ < static_cast<int>(a.States.size()))
      if (GraphNode* previous = GetChild(a.States[static_cast<size_t>(fromState_)].ChildIndex)) previous->SaveTree();
    // Enabling comes after clearing the slots and saving the previous state, because the incoming
    // node can pick up only what is already stored by then.
    node->SetEnabled(true);
    if (a.DisconnectInactive) {
      o.GetGraph().Connect(node->GetPlayable(), 0, mixer_, input);
      mixer_.SetInputWeight(input, 0.0f);
    }
  } else if (justEntered_ && !state.RestartOnReentry) {
    // The state is entered again while still on, so its fade continues from its present weight. At
    // weight 0.4, with a step of 0.05 and a fade of 0.5, l is 0.5 and the local time starts at
    // 0.25. Once l reaches 1, the node simply keeps its own time.
    const float l = deltaTime / fade + Weight(input);
    if (l >= 1.0f) {
      fadeBase_ = 1.0f;
      timeOffset_ = node->GetTime() + deltaTime;
    } else {
      fadeBase_ = l;
      timeOffset_ = fade * l;
    }
  }
  const float progress = fadeBase_ + (now - entryTime_) / fade;
  // A fade of 0 on the very step of entry gives 0 / 0; that NaN counts as a finished fade. Later
  // steps give infinity, which the clamp turns into 1.
  float weight = std::isnan(progress) ? 1.0f : std::clamp(progress, 0.0f, 1.0f);
  weight = std::max(weight, Weight(input));  // the entering state never loses weight
  const float t = std::max(now - entryTime_ + timeOffset_, 0.0f);
  if (PlayableWeightUtil::SetWeightExclusive(mixer_, input, a.FillWeight, weight)) {
    Invalidate();
    ApplyActivity();
  }
  bool done = true;
  auto* stateNode = dynamic_cast<StateNode*>(node);
  if (transition && transition->MotionIndex >= 1 && stateNode) {
    const int motion = transition->MotionIndex;
    // For a transition motion of 0.8 real seconds, t = 0.5 still plays it and t = 0.8 hands over
    // to child 0, the main motion.
    if (t >= stateNode->RealLength(motion)) {
      stateNode->SetActiveChild(0, transition->BlendInSeconds, motion, transition->BlendDuration, t);
      DropEmptyState(input, *stateNode);
    } else {
      stateNode->SetActiveChild(motion, transition->BlendInSeconds, motion, transition->BlendDuration, t);
      // Keeps the machine running even at full weight, since a rest now would miss the hand-over
      // to the main motion.
      done = false;
    }
  } else if (justEntered_ && stateNode) {
    // No transition motion applies, so the main motion is selected directly.
    stateNode->SetActiveChild(0, true, -1, 0.0f, t);
    DropEmptyState(input, *stateNode);
  }
  node->SetTime(t);
  if (weight == 1.0f && done) running_ = false;  // rests until a parameter changes
  justEntered_ = false;
}

void StateMachineNode::CountEntry(const StateMachineAsset& a, const MachineState& state) {
  GraphRunStats& stats = GetGraphRunStats();
  ++stats.statesEntered;
  // The key uses the first of the state's values: an asset named Walk with first value 3 counts
  // under "Walk:3".
  const std::string value = state.Values.empty() ? "?" : std::to_string(state.Values.front());
  ++stats.entriesByState[a.name() + ":" + value];
}

void StateMachineNode::FadeOut(float now, float fade) {
  // With FillWeight the weights are left as they stand, so the last motion keeps playing and the
  // machine rests at once.
  if (asset_->FillWeight) {
    running_ = false;
    return;
  }
  // The share of weight that is left: 0.1 seconds into a fade of 0.4 gives 0.75. Anything outside
  // 0 to 1, including NaN from a zero fade or a clock behind the entry time, ends the fade
  // immediately.
  float c = 1.0f - (now - entryTime_) / fade;
  if (!(c >= 0.0f && c <= 1.0f)) c = 0.0f;
  PlayableWeightUtil::Normalize(mixer_, c);
  Invalidate();
  ApplyActivity();
  if (c == 0.0f) running_ = false;
}

void StateMachineNode::ApplyActivity() {
  for (int i = 0; i < GetChildCount(); ++i) {
    GraphNode* child = GetChild(i);
    if (!child) continue;
    if (asset_->DisconnectInactive) {
      // This branch just switches children off. Switching on needs a connection too, which Step
      // makes.
      if (child->enabled() && Weight(i) <= 0.0f) {
        mixer_.DisconnectInput(i);
        mixer_.SetInputWeight(i, 0.0f);
        child->SetEnabled(false);
      }
    } else {
      child->SetEnabled(Weight(i) > 0.0f);
    }
  }
}

// Called when a StateNode should move to its main motion. If it has none, the node is switched off
// and its weight cleared, so that an empty input holds no share of the mix.
void StateMachineNode::DropEmptyState(int input, StateNode& state) {
  if (state.main()) return;
  // Read before the input is cleared below; the parents are told only if there was weight to lose.
  const float w = Weight(input);
  if (asset_->DisconnectInactive) {
    if (!state.enabled()) return;
    state.SetEnabled(false);
    mixer_.DisconnectInput(input);
    mixer_.SetInputWeight(input, 0.0f);
    if (w == 0.0f) return;
  } else {
    if (state.enabled()) state.SetEnabled(false);
    if (w == 0.0f) return;
    mixer_.SetInputWeight(input, 0.0f);
  }
  Invalidate();
}

}  // namespace kestrel
