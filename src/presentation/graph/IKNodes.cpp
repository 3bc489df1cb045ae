/*
 * Sets up and drives the two IK leaf nodes. Each node keeps its own copy of the job data: Init
 * fills it from the asset and creates a script playable with it, and the run-time setters change
 * the copy and hand it to the playable again. Release empties the playable handle, after which the
 * setters return early.
 */
#include "presentation/graph/IKNodes.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/Animator.h"
#include "engine/Transform.h"
#include "presentation/graph/GraphStats.h"

namespace kestrel {

namespace {
// Applied to asset weights only; the run-time setters store their weights as given.
float Unit(float w) { return std::clamp(w, 0.0f, 1.0f); }
}  // namespace

void HumanIKNode::Init(GraphOwner* owner, const HumanIKAsset* asset, GraphNode* parent, bool active) {
  ResetFlags();
  // Starts from a fresh job, so nothing set before a second Init survives. Fields the asset does
  // not supply, such as LookAtClampWeight, keep the job's own defaults.
  job_ = HumanIKJob{};
  // Taking a pointer to member lets one lambda apply the clamp and the fallback of 1 to all seven
  // weights: an asset value of 1.4 becomes 1, and -0.2 becomes 0.
  auto weight = [&](float HumanIKAsset::*field) { return asset ? Unit(asset->*field) : 1.0f; };
  job_.LeftHandPositionWeight = weight(&HumanIKAsset::LeftHandPositionWeight);
  job_.LeftHandRotationWeight = weight(&HumanIKAsset::LeftHandRotationWeight);
  job_.RightHandPositionWeight = weight(&HumanIKAsset::RightHandPositionWeight);
  job_.RightHandRotationWeight = weight(&HumanIKAsset::RightHandRotationWeight);
  job_.LookAtEyesWeight = weight(&HumanIKAsset::LookAtEyesWeight);
  job_.LookAtHeadWeight = weight(&HumanIKAsset::LookAtHeadWeight);
  job_.LookAtBodyWeight = weight(&HumanIKAsset::LookAtBodyWeight);
  if (owner) {
    scriptPlayable_ = engine::AnimationScriptPlayable::Create(owner->GetGraph(), job_, 0);
    SetPlayable(scriptPlayable_);
    const engine::Animator* animator = owner->GetAnimator();
    // Only the count depends on a humanoid animator; the playable is created either way.
    if (animator && animator->isHuman()) ++GetGraphRunStats().humanIKBound;
  }
  AssetGraphNode::Init(owner, asset, parent, active);
}

// Sends the whole job, so fields the calling setter left alone go along with their last values.
void HumanIKNode::Push() { scriptPlayable_.SetJobData(job_); }

void HumanIKNode::SetHandGoal(bool left, float positionWeight, float rotationWeight, engine::Vector3 position,
                              engine::Quaternion rotation) {
  // Returning before the writes also leaves job_ alone, so GetJobData keeps reporting the last
  // data that was pushed.
  if (!scriptPlayable_.IsValid()) return;
  (left ? job_.LeftHandPositionWeight : job_.RightHandPositionWeight) = positionWeight;
  (left ? job_.LeftHandRotationWeight : job_.RightHandRotationWeight) = rotationWeight;
  (left ? job_.LeftHandPosition : job_.RightHandPosition) = position;
  (left ? job_.LeftHandRotation : job_.RightHandRotation) = rotation;
  Push();
}

void HumanIKNode::SetLookAt(float headWeight, float bodyWeight, float clampWeight, engine::Vector3 position) {
  if (!scriptPlayable_.IsValid()) return;
  job_.LookAtHeadWeight = headWeight;
  job_.LookAtBodyWeight = bodyWeight;
  job_.LookAtClampWeight = clampWeight;
  job_.LookAtPosition = position;
  Push();
}

void HumanIKNode::Release() {
  // The base class releases first, while this node still holds its handle; the handle is emptied
  // only afterwards.
  AssetGraphNode::Release();
  scriptPlayable_ = {};
}

void LimbIKNode::Init(GraphOwner* owner, const LimbIKAsset* asset, GraphNode* parent, bool active) {
  ResetFlags();
  job_ = LimbIKJob{};
  const int limb = asset ? asset->Limb : 0;
  engine::HumanBodyBones end;
  switch (limb) {
    case 0: end = engine::HumanBodyBones::LeftFoot; break;
    case 1: end = engine::HumanBodyBones::RightFoot; break;
    case 2: end = engine::HumanBodyBones::LeftHand; break;
    case 3: end = engine::HumanBodyBones::RightHand; break;
    default:
      Log::ErrorFormatWithContext(asset, "Limb IK asset {0}: no limb {1}", asset ? asset->name() : std::string(),
                                  limb);
      // Leaves before a playable is created and before the base Init runs.
      return;
  }
  engine::Animator* animator = owner ? owner->GetAnimator() : nullptr;
  // Walks up from the end bone: limb 2 takes LeftHand, its parent as the middle and that bone's
  // parent as the root. Every step passes a null on, so a non-null rootBone proves that the
  // animator and the other two bones exist too, and the else branch can use them unchecked.
  engine::Ref<engine::Transform> endBone = animator ? animator->GetBoneTransform(end) : nullptr;
  engine::Ref<engine::Transform> midBone = endBone ? endBone->parent() : nullptr;
  engine::Ref<engine::Transform> rootBone = midBone ? midBone->parent() : nullptr;
  if (!rootBone) {
    // The handles stay empty: the job reads the origin and writes nothing.
    Log::ErrorFormatWithContext(asset, "Limb IK asset {0}: the animator has no bone chain for limb {1}",
                                asset ? asset->name() : std::string(), limb);
  } else {
    job_.RootHandle.Handle = animator->BindStreamTransform(*rootBone);
    job_.MidHandle.Handle = animator->BindStreamTransform(*midBone);
    job_.EndHandle.Handle = animator->BindStreamTransform(*endBone);
    // The target starts where the end bone already is, so the position goal does not pull the limb
    // elsewhere before the first SetTarget.
    job_.TargetPosition = endBone->position();
    ++GetGraphRunStats().limbIKBound;
  }
  job_.PositionWeight = Unit(asset ? asset->PositionWeight : 1.0f);
  job_.RotationWeight = Unit(asset ? asset->RotationWeight : 1.0f);
  job_.TargetRotation = engine::Quaternion::identity();
  if (owner) {
    scriptPlayable_ = engine::AnimationScriptPlayable::Create(owner->GetGraph(), job_, 1);
    SetPlayable(scriptPlayable_);
  }
  AssetGraphNode::Init(owner, asset, parent, active);
}

void LimbIKNode::SetTarget(float positionWeight, float rotationWeight, engine::Vector3 position,
                           engine::Quaternion rotation) {
  // Covers a released node and one whose limb number Init rejected, as neither has a playable.
  if (!scriptPlayable_.IsValid()) return;
  job_.PositionWeight = positionWeight;
  job_.RotationWeight = rotationWeight;
  job_.TargetPosition = position;
  job_.TargetRotation = rotation;
  scriptPlayable_.SetJobData(job_);
}

void LimbIKNode::OnEnable() {
  AssetGraphNode::OnEnable();
  // Ancestors may hold results worked out from their children; LayerMixerNode, for one, reads its
  // layers' weights again only after such a call.
  Invalidate();
  if (scriptPlayable_.IsValid()) scriptPlayable_.Play();
}

void LimbIKNode::OnDisable() {
  AssetGraphNode::OnDisable();
  if (scriptPlayable_.IsValid()) scriptPlayable_.Pause();
}

void LimbIKNode::Release() {
  AssetGraphNode::Release();
  scriptPlayable_ = {};
}

}  // namespace kestrel
