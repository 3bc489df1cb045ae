/*
 * Runs three mixer inputs, numbered by kLow, kMain and kHigh, with one of them selected and
 * gaining weight. Update first lets a side motion end through Leave, then may start a side, then
 * moves the selected input's weight toward 1. RestoreState and SaveState carry the weights and the
 * selection through the owner's slots, and time, duration and speed are answered by the main
 * motion alone.
 */
#include "presentation/graph/SideMotionNode.h"

#include "core/PlayableWeightUtil.h"
#include "presentation/graph/GraphStats.h"

namespace kestrel {

namespace {
// Above this level Leave ends a side motion; a side can start only below it. The level itself does
// neither.
constexpr float kCancelLevel = 0.1f;
}  // namespace

void SideMotionNode::Init(GraphOwner* owner, const SideMotionAsset* asset, GraphNode* parent, bool active) {
  ResetFlags();
  if (!owner || !asset) return;
  mixer_ = engine::AnimationMixerPlayable::Create(owner->GetGraph(), 3);
  SetPlayable(mixer_);
  children_.clear();
  children_.resize(3);
  AddChild(*owner, asset, kMain, asset->MainMotion, mixer_, 0.0f);
  AddChild(*owner, asset, kLow, asset->LowMotion, mixer_, 0.0f);
  AddChild(*owner, asset, kHigh, asset->HighMotion, mixer_, 0.0f);
  AssetGraphNode::Init(owner, asset, parent, active);
}

void SideMotionNode::OnEnable() {
  ContainerNode::OnEnable();
  // Lets the first Update get past its early return even if no parameter changed, so the trigger
  // is checked and an unfinished fade goes on.
  fading_ = true;
}

void SideMotionNode::RestoreState() {
  if (!owner() || !mixer_.IsValid()) return;
  const SideMotionAsset& a = *asset_;
  // Without a slot for the main weight the node starts on the main motion alone; otherwise the
  // slots decide, with 1 for main and 0 for the sides as defaults.
  if (a.MainWeightSlot.Id == -1) {
    mixer_.SetInputWeight(kLow, 0.0f);
    mixer_.SetInputWeight(kMain, 1.0f);
    mixer_.SetInputWeight(kHigh, 0.0f);
  } else {
    mixer_.SetInputWeight(kMain, owner()->GetSlotFloat(a.MainWeightSlot.Id, 1.0f));
    mixer_.SetInputWeight(kLow, owner()->GetSlotFloat(a.LowWeightSlot.Id, 0.0f));
    mixer_.SetInputWeight(kHigh, owner()->GetSlotFloat(a.HighWeightSlot.Id, 0.0f));
  }
  selected_ = a.SelectionSlot.Id == -1 ? kMain : owner()->GetSlotInt(a.SelectionSlot.Id, kMain);
  // A slot value outside 0 to 2 would index no mixer input, so it falls back to the main motion.
  if (selected_ < kLow || selected_ > kHigh) selected_ = kMain;
}

void SideMotionNode::SaveState() {
  if (!owner() || !mixer_.IsValid()) return;
  const SideMotionAsset& a = *asset_;
  // Listed in the order of the input constants, because the loop uses i both as slot position and
  // as mixer input.
  const int slots[3] = {a.LowWeightSlot.Id, a.MainWeightSlot.Id, a.HighWeightSlot.Id};
  for (int i = 0; i < 3; ++i)
    if (slots[i] != -1) owner()->SetSlotFloat(slots[i], mixer_.GetInputWeight(i));
  if (a.SelectionSlot.Id != -1) owner()->SetSlotInt(a.SelectionSlot.Id, selected_);
}

bool SideMotionNode::Leave(int side) {
  const SideMotionAsset& a = *asset_;
  if (owner()->GetFloat(a.CancelParameter.Id) > kCancelLevel) return true;
  const GraphNode* child = GetChild(side);
  if (!child || mixer_.GetInput(side).IsDone()) return true;
  // Seconds left at the child's speed: duration 2, time 1.5 and speed 2 leave 0.25. With a
  // MainFade of 0.3 the return may start now, provided the trigger lies in the band, whose edges
  // count as inside.
  const float remaining = (child->GetDuration() - child->GetTime()) / child->GetSpeed();
  const float trigger = owner()->GetFloat(a.TriggerParameter.Id);
  return remaining <= a.MainFade && -a.Threshold <= trigger && trigger <= a.Threshold;
}

void SideMotionNode::Update(float deltaTime) {
  if (!asset_ || !owner() || !mixer_.IsValid()) return;
  const SideMotionAsset& a = *asset_;
  GraphOwner& o = *owner();
  // Checked before the selection below, so a side that has ended can be started again in the same
  // frame if the trigger is still beyond the threshold. While a side stays selected, the opposite
  // one cannot interrupt it.
  if (selected_ != kMain && Leave(selected_)) {
    selected_ = kMain;
    fading_ = true;
  }
  if (!fading_ && !o.HasChanged(a.CancelParameter.Id) && !o.HasChanged(a.TriggerParameter.Id)) return;
  if (selected_ == kMain && o.GetFloat(a.CancelParameter.Id) < kCancelLevel) {
    const float v = o.GetFloat(a.TriggerParameter.Id);
    const int side = v < -a.Threshold ? kLow : v > a.Threshold ? kHigh : kMain;
    // A side without a motion is never selected.
    if (side != kMain && GetChild(side)) {
      engine::Playable playable = GetChild(side)->GetPlayable();
      // Leave tests the done flag, so one left from an earlier run would end the restarted motion
      // on the next Update.
      playable.SetDone(false);
      playable.SetTime(0.0);
      selected_ = side;
      fading_ = true;
      ++GetGraphRunStats().sideMotions;
    }
  }
  const float w = mixer_.GetInputWeight(selected_);
  if (!(w < 1.0f)) {
    fading_ = false;
    return;
  }
  // The fade time covers the full way from 0 to 1: at weight 0.4, a step of 0.02 with a fade of
  // 0.2 gives 0.5. A fade that starts part of the way up is shorter accordingly.
  float next = w + deltaTime / (selected_ == kMain ? a.MainFade : a.SideFade);
  if (!(next <= 1.0f)) next = 1.0f;  // a fade of 0 (or NaN) jumps
  PlayableWeightUtil::SetWeightExclusive(mixer_, selected_, true, next);
  if (next >= 1.0f) fading_ = false;
}

void SideMotionNode::SetTime(float t) {
  if (GraphNode* main = GetChild(kMain)) main->SetTime(t);
}
float SideMotionNode::GetTime() const {
  const GraphNode* main = GetChild(kMain);
  return main ? main->GetTime() : 0.0f;
}
float SideMotionNode::GetDuration() const {
  const GraphNode* main = GetChild(kMain);
  return main ? main->GetDuration() : 0.0f;
}
float SideMotionNode::GetSpeed() const {
  const GraphNode* main = GetChild(kMain);
  // The fallback is 1 rather than 0 because callers such as SequenceNode::RealLength divide by a
  // child's speed.
  return main ? main->GetSpeed() : 1.0f;
}

}  // namespace kestrel
