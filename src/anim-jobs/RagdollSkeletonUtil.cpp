/*
 * Matches the two skeletons purely by transform name. Rebinding may add clones to the caller's
 * map, so later renderers, and a later CopyPoseByName with the same map, find them too. Where two
 * transforms share a name, the one mapped first keeps it.
 */
#include "anim-jobs/RagdollSkeletonUtil.h"

#include <memory>

#include "core/ListPool.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace kestrel {

namespace {
using engine::Ref;
using engine::Transform;

/// Clones a bone missing from the map under its mapped parent and maps the clone's transforms.
void CloneUnderMappedParent(const Ref<Transform>& bone, RagdollSkeletonUtil::BoneMap& map) {
  const Ref<Transform> parent = bone->parent();
  if (!parent) {
    Log::ErrorFormatWithContext(bone.get(), "Rag-doll skeleton: bone without a parent, not cloned: {0}", bone->name());
    return;
  }
  auto mapped = map.find(parent->name());
  if (mapped == map.end() || !mapped->second) return;  // left for the second pass
  // The clone brings its children along. Take bones listed as Hand, Arm with only their Shoulder
  // mapped: Hand is skipped because Arm is unmapped, then cloning Arm maps both.
  Ref<engine::GameObject> clone = engine::Object::Instantiate(bone->gameObject(), mapped->second, false);
  if (!clone) return;
  // The loop below keys the map by name, so the clone must carry the bone's own name before its
  // transforms are listed.
  clone->SetName(bone->name());
  auto list = ListPool::Get<std::vector<Ref<Transform>>>();
  *list = clone->GetComponentsInChildren<Transform>(false);
  for (const Ref<Transform>& t : *list) {
    if (map.count(t->name())) {
      Log::ErrorFormatWithContext(t.get(), "Rag-doll skeleton: a second bone named {0} is not mapped", t->name());
      continue;
    }
    map.emplace(t->name(), t);
  }
  // Emptied before it goes back, so the pooled list holds no references to transforms.
  list->clear();
  ListPool::Release(std::move(list));
}
}  // namespace

void RagdollSkeletonUtil::RebindSkinnedBones(const std::vector<Ref<engine::SkinnedMeshRenderer>>& renderers,
                                             BoneMap& map) {
  for (const Ref<engine::SkinnedMeshRenderer>& renderer : renderers) {
    if (!renderer) continue;
    std::vector<Ref<Transform>> bones = renderer->bones();
    for (const Ref<Transform>& bone : bones)
      if (bone && !map.count(bone->name())) CloneUnderMappedParent(bone, map);
    // This has to be a separate loop: a bone skipped above may have been mapped by a clone made
    // after it.
    for (Ref<Transform>& bone : bones) {
      if (!bone) continue;
      auto it = map.find(bone->name());
      if (it != map.end() && it->second) {
        bone = it->second;
      } else {
        Log::ErrorFormatWithContext(bone.get(), "Rag-doll skeleton: no bone to bind for {0}", bone->name());
      }
    }
    renderer->SetBones(std::move(bones));
  }
}

void RagdollSkeletonUtil::CopyPoseByName(const std::vector<Ref<Transform>>& sources, const BoneMap& map) {
  for (const Ref<Transform>& t : sources) {
    if (!t) continue;
    auto it = map.find(t->name());
    if (it == map.end() || !it->second) continue;
    Transform& m = *it->second;
    m.SetLocalPosition(t->localPosition());
    m.SetLocalRotation(t->localRotation());
    m.SetLocalScale(t->localScale());
    if (Ref<engine::Rigidbody> body = m.GetComponent<engine::Rigidbody>()) {
      // Speed left from earlier motion would carry the body away from the pose just set.
      body->SetAngularVelocity(engine::Vector3::zero());
      body->SetVelocity(engine::Vector3::zero());
    }
  }
}

}  // namespace kestrel
