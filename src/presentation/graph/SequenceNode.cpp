/*
 * Drives a mixer with one input per motion and tracks the selected one in index_. SetTime chooses
 * the motion from a time given by the parent, while Advance moves on by one when the current
 * playable has run out. An index_ of -1 means nothing is selected yet, and the node then reports
 * weight 0.
 */
#include "presentation/graph/SequenceNode.h"

namespace kestrel {

void SequenceNode::Init(GraphOwner* owner, const SequenceAsset* asset, GraphNode* parent, bool active) {
  ResetFlags();
  index_ = -1;
  if (!owner) return;
  const int count = asset ? static_cast<int>(asset->Motions.size()) : 0;
  mixer_ = engine::AnimationMixerPlayable::Create(owner->GetGraph(), count);
  SetPlayable(mixer_);
  children_.clear();
  children_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) AddChild(*owner, asset, i, asset->Motions[static_cast<size_t>(i)], mixer_, 0.0f);
  AssetGraphNode::Init(owner, asset, parent, active);
}

void SequenceNode::OnEnable() {
  ContainerNode::OnEnable();
  index_ = -1;
}

// Seconds the motion takes at its speed: a duration of 4 at speed 2 gives 2. A missing child
// counts as 0, so SetTime steps over it.
float SequenceNode::RealLength(int i) const {
  const GraphNode* child = GetChild(i);
  return child ? child->GetDuration() / child->GetSpeed() : 0.0f;
}

void SequenceNode::SetTime(float t) {
  const int n = GetChildCount();
  if (externallyTimed() || n == 0 || !mixer_.IsValid()) return;
  const double speed = mixer_.GetSpeed();
  mixer_.SetTime(speed * t);
  // With real lengths 2 and 3 and speed 1, t = 2.5 selects motion 1 at 0.5. A time of exactly 2
  // already belongs to motion 1, at 0.
  float remaining = static_cast<float>(speed * t);
  const int previous = index_;
  int i = 0;
  for (; i < n; ++i) {
    const float length = RealLength(i);
    if (remaining < length) break;
    remaining -= length;
  }
  if (i == n) {  // past the end: the last motion, past its own end
    i = n - 1;
    // Gives back the length the loop took off: for t = 6 in that example, 1 + 3 = 4 on the last
    // motion.
    remaining += RealLength(i);
  }
  index_ = i;
  PlayableWeightUtil::SetWeightExclusive(mixer_, i, false, 1.0f);
  if (GraphNode* child = GetChild(i)) child->SetTime(remaining);
  // Leaving -1 raises GetWeight from 0 to 1, so the cached weights above have to be dropped.
  if (previous == -1) Invalidate();
}

void SequenceNode::Advance() {
  if (!mixer_.IsValid()) return;
  if (index_ == -1) {
    PlayableWeightUtil::Normalize(mixer_, 0.0f);
    return;
  }
  if (index_ >= GetChildCount() - 1) return;
  const GraphNode* current = GetChild(index_);
  engine::Playable playable = current ? current->GetPlayable() : engine::Playable();
  // A missing child yields an invalid playable and is handed over at once.
  if (playable.IsValid() && playable.GetTime() < playable.GetDuration()) return;
  ++index_;
  PlayableWeightUtil::SetWeightExclusive(mixer_, index_, false, 1.0f);
  if (playable.IsValid()) playable.SetTime(0.0);
}

float SequenceNode::GetTime() const {
  if (index_ < 0) return 0.0f;
  float time = 0.0f;
  for (int i = 0; i < index_; ++i)
    if (const GraphNode* child = GetChild(i)) time += child->GetDuration();
  if (const GraphNode* child = GetChild(index_)) time += child->GetTime();
  return time;
}

float SequenceNode::GetDuration() const {
  float duration = 0.0f;
  for (int i = 0; i < GetChildCount(); ++i)
    if (const GraphNode* child = GetChild(i)) duration += child->GetDuration();
  return duration;
}

}  // namespace kestrel
