/*
 * Init takes a rag-doll from the object pool, pairs its bodies with the animator's bones, fills
 * the native arrays the job works on and wraps that job in a script playable. Activate switches
 * the job between recording and following by changing its mode and handing the job to the playable
 * again. Bones, PoseCache, SceneBones and StreamBones share one index per matched body, so they
 * must keep the same length and order. Release gives back the instance, the list and the arrays.
 */
#include "presentation/graph/RagdollNode.h"

#include "core/ComponentUtil.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "engine/Animator.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "render/PoseSnapshot.h"
#include "render/pool/ObjectPool.h"

namespace kestrel {

using engine::Ref;

RagdollNode::~RagdollNode() {
  // A node never initialised or already released holds nothing; the arrays are freed once.
  job_.PoseCache.Dispose();
  job_.State.Dispose();
  job_.SceneBones.Dispose();
  job_.StreamBones.Dispose();
  if (Bones) ListPool::Release(std::move(Bones));
}

void RagdollNode::Init(GraphOwner* owner, const RagdollAsset* asset, GraphNode* parent, bool active) {
  ResetFlags();
  job_ = RagdollJob{};
  if (!Bones) Bones = ListPool::Get<std::vector<RagdollBone>>();
  Bones->clear();
  engine::Animator* animator = owner ? owner->GetAnimator() : nullptr;
  const Ref<engine::GameObject> prefab = asset ? asset->RagdollPrefab : nullptr;
  if (prefab) {
    const Ref<engine::Transform> pose = prefab->transform();
    Instance = render::ObjectPool::GetInstance()->Spawn(prefab, pose->position(), pose->rotation(), nullptr, true);
  }
  // From here on the node may go on without an instance: the bone list stays empty, the arrays get
  // length 0, and Activate returns at once.
  if (!Instance) {
    Log::ErrorFormatWithContext(asset, "Rag-doll asset {0}: no rag-doll instance (prefab {1})",
                                asset ? asset->name() : std::string(), prefab ? prefab->name() : std::string("none"));
  } else {
    poseSnapshot_ = Instance->GetComponent<PoseSnapshot>();
    if (!poseSnapshot_) Log::ErrorFormatWithContext(asset, "Rag-doll prefab {0} has no pose snapshot", prefab->name());
    Instance->SetName(kInstanceName);
    Colliders = Instance->GetComponentsInChildren<engine::Collider>(true);
    // A scratch list borrowed from the pool; it is cleared and returned below, once the pairs are
    // built.
    auto bodies = ListPool::Get<std::vector<Ref<engine::Rigidbody>>>();
    *bodies = Instance->GetComponentsInChildren<engine::Rigidbody>(true);
    // Without an animator there is no skeleton, so no body finds a bone. A non-empty Bones list
    // therefore implies a non-null animator, which the binding loop further down relies on.
    const Ref<engine::Transform> skeleton = animator ? animator->transform() : nullptr;
    for (const Ref<engine::Rigidbody>& body : *bodies) {
      const Ref<engine::Transform> bone =
          skeleton ? HierarchyUtil::FindChildRecursive(skeleton, body->name(), true) : nullptr;
      if (!bone) {
        Log::ErrorFormatWithContext(asset, "Rag-doll body {0} matches no bone of the character", body->name());
        continue;
      }
      Bones->push_back({body, body->transform(), animator->BindStreamTransform(*bone)});
    }
    bodies->clear();
    ListPool::Release(std::move(bodies));
  }
  const int count = static_cast<int>(Bones->size());
  job_.PoseCache = engine::NativeArray<RagdollPoseEntry>(count, engine::Allocator::Persistent);
  job_.SceneBones = engine::NativeArray<engine::TransformSceneHandle>(count, engine::Allocator::Persistent);
  job_.StreamBones = engine::NativeArray<engine::TransformStreamHandle>(count, engine::Allocator::Persistent);
  // Seeds the cache with the prefab instance's own local pose, so Activate has a pose to apply
  // even if the job has not recorded one yet.
  for (int i = 0; i < count; ++i) {
    const RagdollBone& b = (*Bones)[static_cast<size_t>(i)];
    job_.PoseCache[i] = {b.Transform->localPosition(), b.Transform->localRotation()};
    job_.SceneBones[i] = animator->BindSceneTransform(*b.Transform);
    job_.StreamBones[i] = b.StreamHandle;
  }
  job_.State = engine::NativeArray<RagdollState>(1, engine::Allocator::Persistent);
  // One element holds the run state. Activate later rewrites its other fields but carries the
  // command over.
  job_.State[0] = {RagdollJob::kStart, 0, 0, 0};
  job_.WeightCurveJob = asset ? asset->SampledWeightCurve : SampledAnimationCurve{};
  job_.Mode = RagdollJob::kRecord;
  job_.SnapThreshold = asset ? asset->Threshold : 0.85f;
  if (Instance && animator) job_.RootSceneHandle = animator->BindSceneTransform(*Instance->transform());
  if (animator) job_.RootStreamHandle = animator->BindStreamTransform(*animator->transform());
  job_.BoneCount = count;
  // The instance stays hidden until Activate(true); its transforms were read and bound above,
  // before this.
  if (Instance) Instance->SetActive(false);
  if (owner) {
    scriptPlayable_ = engine::AnimationScriptPlayable::Create(owner->GetGraph(), job_, 1);
    SetPlayable(scriptPlayable_);
  }
  // Comes last, so that instance, job and playable are in place when the base class receives the
  // active flag.
  AssetGraphNode::Init(owner, asset, parent, active);
}

void RagdollNode::Activate(bool on) {
  if (!Instance) return;
  if (on) {
    RagdollState& s = job_.State[0];
    // The old command is read before the assignment overwrites the element, so it survives each
    // activation while the remaining fields start afresh.
    s = {s.Command, 0, 1, engine::Time::smoothDeltaTime()};
    job_.Mode = RagdollJob::kFollow;
  } else {
    job_.Mode = RagdollJob::kRecord;
  }
  // The mode is a member of job_, so changing it here has no effect on the playable until the job
  // data is set again.
  if (scriptPlayable_.IsValid()) scriptPlayable_.SetJobData(job_);
  if (GraphOwner* o = owner())
    if (engine::Animator* animator = o->GetAnimator()) Instance->transform()->SetPosition(animator->transform()->position());
  // The snapshot is restored first and the recorded pose is written last, in the loop below.
  // Matched bones thus end in the recorded pose, while parts without a pair keep what the snapshot
  // gave them.
  if (on && poseSnapshot_) poseSnapshot_->Restore();
  Instance->SetActive(on);
  if (!on) return;
  for (size_t i = 0; i < Bones->size(); ++i) {
    const RagdollBone& b = (*Bones)[i];
    // A pair whose body or transform is gone is passed over without shifting i, which keeps the
    // other bones aligned with their PoseCache entries.
    if (!b.Rigidbody || !b.Transform) continue;
    const RagdollPoseEntry& pose = job_.PoseCache[static_cast<int>(i)];
    b.Transform->SetLocalPositionAndRotation(pose.LocalPosition, pose.LocalRotation);
  }
}

void RagdollNode::Release() {
  Colliders.clear();
  if (Bones) {
    Bones->clear();
    ListPool::Release(std::move(Bones));
  }
  if (Instance) render::ObjectPool::GetInstance()->Despawn(Instance);
  Instance = nullptr;
  poseSnapshot_ = nullptr;
  job_.PoseCache.Dispose();
  job_.State.Dispose();
  job_.SceneBones.Dispose();
  job_.StreamBones.Dispose();
  AssetGraphNode::Release();
  scriptPlayable_ = {};
}

}  // namespace kestrel
