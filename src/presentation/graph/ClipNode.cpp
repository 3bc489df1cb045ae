/*
 * Plays one clip, or one animator controller, as a leaf of the graph. An asset's CreateNode makes
 * a node and its Init creates the playable first and then runs the base Init, so the playable
 * exists by the time the base may use it. RestoreState and SaveState exchange the play position
 * with the owner's slots, and Release drops the handles, after which the getters fall back to
 * plain defaults.
 */
#include "presentation/graph/ClipNode.h"

#include <limits>
#include <utility>

#include "core/Log.h"
#include "presentation/graph/GraphStats.h"
#include "presentation/graph/NodeAssets.h"

namespace kestrel {

std::unique_ptr<GraphNode> ClipAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  std::unique_ptr<ClipNode> node = ClipNode::Create();
  node->Init(&owner, this, parent, active);
  return node;
}

void ClipAsset::CopyFrom(const GraphNodeAsset& other) {
  GraphNodeAsset::CopyFrom(other);
  const auto& from = SameClass<ClipAsset>(other);
  // The clip is shared with the source asset, not duplicated.
  Clip = from.Clip;
  TimeSlot = from.TimeSlot;
}

void ClipNode::Build(GraphOwner* owner, std::shared_ptr<engine::AnimationClip> clip) {
  // Nothing runs until the playable exists.
  ResetFlags();
  clip_ = std::move(clip);
  if (!owner) return;
  clipPlayable_ = engine::AnimationClipPlayable::Create(owner->GetGraph(), clip_);
  // A looping clip plays on; one that does not is done at its end.
  clipPlayable_.SetDuration(clip_ && !clip_->isLooping() ? clip_->length()
                                                         : std::numeric_limits<double>::infinity());
  clipPlayable_.SetApplyFootIK(false);
  clipPlayable_.SetApplyPlayableIK(false);
  SetPlayable(clipPlayable_);
}

void ClipNode::Init(GraphOwner* owner, const ClipAsset* asset, GraphNode* parent, bool active) {
  Build(owner, asset ? asset->Clip : nullptr);
  AssetGraphNode::Init(owner, asset, parent, active);
}

void ClipNode::InitClip(GraphOwner* owner, std::shared_ptr<engine::AnimationClip> clip, GraphNode* parent,
                        bool active) {
  Build(owner, std::move(clip));
  AssetGraphNode::Init(owner, nullptr, parent, active);
}

// A node made by InitClip has no asset, so its id is -1 and saving and restoring do nothing.
int ClipNode::SlotId() const { return asset_ ? asset_->TimeSlot.Id : -1; }

void ClipNode::RestoreState() {
  const int slot = SlotId();
  if (slot < 0 || !owner() || !clipPlayable_.IsValid()) return;
  // The slot holds a fraction, so clips of different length stay in phase: 0.25 means 0.5 s in a 2
  // s clip and 0.3 s in a 1.2 s one.
  clipPlayable_.SetTime(static_cast<double>(GetDuration()) * owner()->GetSlotFloat(slot, 0.0f));
}

void ClipNode::SaveState() {
  const int slot = SlotId();
  if (slot < 0 || !owner() || !clipPlayable_.IsValid()) return;
  // A clip without length has no position to keep: it parks 0.
  const double length = GetDuration();
  // The fraction is not wrapped: 5 s into a 2 s clip parks 2.5, which restores as 2.5 lengths of
  // the next clip.
  owner()->SetSlotFloat(slot, length > 0 ? static_cast<float>(clipPlayable_.GetTime() / length) : 0.0f);
}

void ClipNode::SetTime(float t) {
  if (!IsActive() || externallyTimed() || !clipPlayable_.IsValid()) return;
  // t counts at the current speed, while GetTime returns the playable's own time: at speed 2,
  // setting 1.5 places the playable at 3.
  clipPlayable_.SetTime(clipPlayable_.GetSpeed() * t);
}

float ClipNode::GetTime() const { return clipPlayable_.IsValid() ? static_cast<float>(clipPlayable_.GetTime()) : 0.0f; }

float ClipNode::GetSpeed() const {
  return clipPlayable_.IsValid() ? static_cast<float>(clipPlayable_.GetSpeed()) : 1.0f;
}

void ClipNode::Release() {
  AssetGraphNode::Release();
  clipPlayable_ = {};
  clip_.reset();
}

void ControllerNode::Init(GraphOwner* owner, const ControllerAsset* asset, GraphNode* parent, bool active) {
  ResetFlags();
  if (!owner) return;
  engine::Ref<engine::RuntimeAnimatorController> controller = asset ? asset->Controller : nullptr;
  // A missing controller is only logged; the playable is still made, so the node has something to
  // connect, and it still counts in the stats.
  if (!controller)
    Log::ErrorFormatWithContext(asset, "Controller asset {0} has no controller; its node plays nothing",
                                asset ? asset->name() : std::string("(none)"));
  controllerPlayable_ = engine::AnimatorControllerPlayable::Create(owner->GetGraph(), controller);
  SetPlayable(controllerPlayable_);
  ++GetGraphRunStats().controllerNodes;
  AssetGraphNode::Init(owner, asset, parent, active);
}

void ControllerNode::Release() {
  // The base releases first, while the handle is still held.
  AssetGraphNode::Release();
  controllerPlayable_ = {};
}

}  // namespace kestrel
