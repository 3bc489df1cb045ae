#pragma once
// Moves a character's visible body onto a second skeleton addressed by bone
// name (a physics rag-doll): skinned meshes are pointed at the second
// skeleton's bones (bones it lacks are cloned under their mapped parent),
// and the second skeleton takes the first one's local pose with its rigid
// bodies stopped. Main thread only.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/SkinnedMesh.h"
#include "engine/Transform.h"

namespace kestrel {

class RagdollSkeletonUtil {
 public:
  using BoneMap = std::unordered_map<std::string, engine::Ref<engine::Transform>>;

  /// Per renderer: a bone missing from `map` whose parent is mapped is cloned
  /// (with its active subtree) under that parent and its transforms added
  /// (a name already there is logged and not added); then every bone is
  /// replaced by its mapped transform, or logged and kept. A missing bone
  /// without a parent is logged and kept too.
  static void RebindSkinnedBones(const std::vector<engine::Ref<engine::SkinnedMeshRenderer>>& renderers,
                                 BoneMap& map);
  /// Each mapped target takes its source's local position, rotation and
  /// scale; a target's rigid body is stopped (angular velocity, then velocity).
  static void CopyPoseByName(const std::vector<engine::Ref<engine::Transform>>& sources, const BoneMap& map);
};

}  // namespace kestrel
