/*
 * Holds the motions of one state as inputs of a single mixer, where input numbers equal child
 * indices. Init has to size the child list before transition motions can be stored, and BuildMixer
 * connects just the children present when it runs, so it comes after both. From then on
 * SetActiveChild chooses the motion and the weights, and SetTime and the time getters follow the
 * two indices it recorded.
 */
#include "presentation/graph/StateNode.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

void StateNode::Init(GraphOwner* owner, std::unique_ptr<GraphNode> main, GraphNode* parent, int transitionCount) {
  ResetFlags();
  children_.clear();
  children_.resize(static_cast<size_t>(std::max(0, transitionCount) + 1));
  if (main) {
    main->SetParent(this);
    children_[0] = std::move(main);
  }
  GraphNode::Init(owner, nullptr, parent, false);
}

// An index outside 1..n changes nothing, and the node passed in is destroyed with the parameter
// that owns it.
void StateNode::SetTransitionChild(int index, std::unique_ptr<GraphNode> node) {
  if (index >= 1 && index < GetChildCount()) children_[static_cast<size_t>(index)] = std::move(node);
}

void StateNode::BuildMixer() {
  if (!owner()) return;
  engine::PlayableGraph graph = owner()->GetGraph();
  mixer_ = engine::AnimationMixerPlayable::Create(graph, GetChildCount());
  SetPlayable(mixer_);
  for (int i = 0; i < GetChildCount(); ++i) {
    if (GraphNode* child = GetChild(i)) graph.Connect(child->GetPlayable(), 0, mixer_, i);
    mixer_.SetInputWeight(i, 0.0f);
  }
  // With no child active yet the call below rewinds nothing, and the zero weights make sure it
  // writes input 0.
  activeIndex_ = -1;
  SetActiveChild(0, true, -1, 0.0f, 0.0f);
}

float StateNode::RealLength(int index) const {
  const GraphNode* child = GetChild(index);
  return child ? child->GetDuration() / child->GetSpeed() : 0.0f;
}

float StateNode::TransitionLength() const { return transitionIndex_ < 1 ? 0.0f : RealLength(transitionIndex_); }

void StateNode::SetActiveChild(int index, bool blendInSeconds, int transition, float blendDuration, float time) {
  if (!mixer_.IsValid()) return;
  if (index != activeIndex_) {
    if (GraphNode* left = GetChild(activeIndex_)) left->SetTime(0.0f);  // rewound
    activeIndex_ = index;
  }
  // Recorded ahead of the unchanged-weight returns below, because SetTime and TransitionLength
  // depend on it even when no weight moves.
  transitionIndex_ = transition;
  const int n = mixer_.GetInputCount();
  if (index == transition && index >= 1 && index < n) {
    const float length = RealLength(index);
    // With a length of 1 s, 0.9 s played and a blend of 0.25 s, 0.1 / 0.25 gives the transition
    // motion 0.4 and the main motion 0.6.
    const float left = blendInSeconds ? length - time : (length - time) / length;
    float m = left / blendDuration;
    // No time left and no blend gives 0 / 0, a NaN that clamp would pass on to the mixer; it
    // counts as full transition weight.
    m = std::isnan(m) ? 1.0f : std::clamp(m, 0.0f, 1.0f);
    if (mixer_.GetInputWeight(0) == 1.0f - m && mixer_.GetInputWeight(index) == m) return;
    for (int i = 0; i < n; ++i) mixer_.SetInputWeight(i, i == 0 ? 1.0f - m : i == index ? m : 0.0f);
  } else {
    if (n == 0 || mixer_.GetInputWeight(0) == 1.0f) return;
    for (int i = 0; i < n; ++i) mixer_.SetInputWeight(i, i == 0 ? 1.0f : 0.0f);
  }
  Invalidate();
}

void StateNode::SetTime(float t) {
  if (externallyTimed() || !mixer_.IsValid()) return;
  const double speed = mixer_.GetSpeed();
  mixer_.SetTime(speed * t);
  const float r = static_cast<float>(speed * t);
  if (activeIndex_ < 1) {
    // After a transition motion of 0.8 s, r = 1.0 puts the main motion at 0.2 s, and any r up to
    // 0.8 holds it at 0.
    if (GraphNode* m = main()) m->SetTime(std::max(0.0f, r - TransitionLength()));
  } else if (GraphNode* child = GetChild(activeIndex_)) {
    child->SetTime(r);
  }
}

float StateNode::GetTime() const {
  if (activeIndex_ > 0) {
    const GraphNode* child = GetChild(activeIndex_);
    return child ? child->GetTime() : 0.0f;
  }
  const GraphNode* m = main();
  return (m ? m->GetTime() : 0.0f) + TransitionLength();
}

float StateNode::GetDuration() const {
  const GraphNode* child = GetChild(activeIndex_);
  return child ? child->GetDuration() : 0.0f;
}

float StateNode::GetSpeed() const {
  const GraphNode* child = GetChild(activeIndex_);
  return child ? child->GetSpeed() : 1.0f;
}

void StateNode::Invalidate() {
  // An empty cache ends the walk here, so repeated calls do not climb to the parent again.
  if (!cachedWeight_) return;
  cachedWeight_.reset();
  if (GraphNode* up = parent()) up->Invalidate();
}

void StateNode::Release() {
  for (auto& child : children_)
    if (child) child->Teardown();
  children_.clear();
  mixer_ = {};
  GraphNode::Release();
}

}  // namespace kestrel
