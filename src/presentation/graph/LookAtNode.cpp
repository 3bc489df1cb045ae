/*
 * Turns a look-at asset into job data bound to the animator's bones and runs it in a script
 * playable. Init resolves the head first and then the spine bones in order, because a spine entry
 * may be defined relative to the bone before it. SetTarget later rewrites the weights, angle limit
 * and target in the node's copy of the job and pushes it whole.
 */
#include "presentation/graph/LookAtNode.h"

#include <array>

#include "core/Log.h"
#include "engine/Animator.h"
#include "engine/Transform.h"

namespace kestrel {

void LookAtNode::Init(GraphOwner* owner, const LookAtAsset* asset, GraphNode* parent, bool active) {
  ResetFlags();
  job_ = LookAtJob{};
  // Without an asset: the asset's defaults, and no spine curve.
  struct Settings {
    int HeadBone = LookAtAsset::kHeadBone;
    std::array<int, 3> SpineBones{LookAtAsset::kParentOfPrevious, LookAtAsset::kParentOfPrevious,
                                  LookAtAsset::kParentOfPrevious};
    float HeadWeight = 0.5f, SpineWeight = 0.5f, Weight = 1.0f, AngleLimit = 0.5f;
    int EaseIterations = 2;
    SampledAnimationCurve SampledSpineWeightCurve;
  } a;
  // The values are matched by position, so their order must follow the members of Settings.
  if (asset)
    a = {asset->HeadBone,   asset->SpineBones, asset->HeadWeight,     asset->SpineWeight,
         asset->Weight,     asset->AngleLimit, asset->EaseIterations, asset->SampledSpineWeightCurve};
  engine::Animator* animator = owner ? owner->GetAnimator() : nullptr;
  engine::Transform* self = animator ? animator->transform().get() : nullptr;
  // The character's forward in world space; without an animator, the plain forward axis.
  const engine::Vector3 forward = self ? self->rotation() * engine::Vector3::forward() : engine::Vector3::forward();
  auto bind = [&](LookAtBone& bone, const engine::Ref<engine::Transform>& t, int value) {
    if (!t || !animator) {
      Log::ErrorFormatWithContext(asset, "Look-at asset {0}: the animator has no bone for {1}",
                                  asset ? asset->name() : std::string(), value);
      return;
    }
    bone.Handle = animator->BindStreamTransform(*t);
    // Turns the world-space forward into the bone's frame, so the bone's current rotation times
    // LocalForward gives forward back. A bone rotated exactly like the character gets the plain
    // forward axis.
    bone.LocalForward = engine::Quaternion::Inverse(t->rotation()) * forward;
  };
  auto boneOf = [&](int value) {
    return animator ? animator->GetBoneTransform(static_cast<engine::HumanBodyBones>(value))
                    : engine::Ref<engine::Transform>();
  };
  engine::Ref<engine::Transform> previous = boneOf(a.HeadBone);
  bind(job_.Head, previous, a.HeadBone);
  for (size_t i = 0; i < job_.Spine.size(); ++i) {
    const int value = a.SpineBones[i];
    // With three kParentOfPrevious entries the spine becomes the head's parent, grandparent and
    // great-grandparent. A missing bone leaves previous null, so the relative entries after it are
    // missing and logged too, until an entry names a bone outright and starts the chain again.
    previous = value == LookAtAsset::kParentOfPrevious ? (previous ? previous->parent() : nullptr) : boneOf(value);
    bind(job_.Spine[i], previous, value);
  }
  // Weight scales both parts: a HeadWeight of 0.5 with a Weight of 0.5 gives 0.25.
  job_.HeadWeight = a.HeadWeight * a.Weight;
  job_.SpineWeight = a.Weight * a.SpineWeight;
  job_.AngleLimit = a.AngleLimit;
  job_.EaseIterations = static_cast<float>(a.EaseIterations);
  job_.SpineWeightCurveJob = a.SampledSpineWeightCurve;
  job_.Target = engine::Vector3::zero();
  if (owner) {
    scriptPlayable_ = engine::AnimationScriptPlayable::Create(owner->GetGraph(), job_, 1);
    SetPlayable(scriptPlayable_);
  }
  AssetGraphNode::Init(owner, asset, parent, active);
}

void LookAtNode::SetTarget(float headWeight, float spineWeight, float angleLimit, engine::Vector3 target) {
  if (!scriptPlayable_.IsValid()) return;
  job_.HeadWeight = headWeight;
  job_.SpineWeight = spineWeight;
  job_.AngleLimit = angleLimit;
  job_.Target = target;
  scriptPlayable_.SetJobData(job_);
}

void LookAtNode::Release() {
  AssetGraphNode::Release();
  // With the handle emptied, a later SetTarget stops at its validity check.
  scriptPlayable_ = {};
}

}  // namespace kestrel
