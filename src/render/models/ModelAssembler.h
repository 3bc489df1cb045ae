#pragma once
// One character out of separately loaded skinned parts: the parts' renderers
// move under the base skeleton, are sorted into its detail levels by the
// level markers in their names, and the animated hierarchy is flattened so
// that only a fixed set of bones stay real transforms. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMesh.h"

namespace kestrel::render {

class ModelAssembler {
 public:
  /// Detail-level markers in part, renderer and mesh names (finest first).
  static constexpr std::string_view kLod0Marker = "_LOD0";
  static constexpr std::string_view kLod1Marker = "_LOD1";
  static constexpr std::string_view kLod2Marker = "_LOD2";
  /// Root-name prefixes choosing how far the hierarchy is flattened.
  static constexpr std::string_view kModePrefix0 = "Char";
  static constexpr std::string_view kModePrefix1 = "Npc";
  static constexpr std::string_view kModePrefix2 = "CharHero";
  /// The name suffix of the combined renderer of parts without a level.
  static constexpr std::string_view kBaseSuffix = "_Base";
  /// The bone whose space the flattened character's bounds are given in.
  static constexpr const char* kBoundsBone = "BoundsCenter";
  /// The bones weapons hang from.
  static constexpr const char* kHandBoneA = "LeftHand";
  static constexpr const char* kHandBoneB = "RightHand";

  /// 1 for the LOD-0 marker, else 2 for LOD-1, else 3 for LOD-2, else 0.
  static int GetLodLevel(std::string_view partName);
  /// 3 for the second-level prefix, else 2, else 1, else 0 (no flattening).
  static int GetOptimizationMode(std::string_view rootName);
  /// The bones kept by a mode (1 to 3); empty for 0.
  static const std::vector<std::string>& ExposedBones(int mode);

  /// Moves the parts' renderers under the root with a unit local pose, fills
  /// the root's detail levels 0 to 2 with the parts of each level (an empty
  /// level keeps the prefab's renderers) and flattens by the root's mode.
  /// Missing parts are skipped; the root is inactive meanwhile.
  static void AssembleParts(const engine::Ref<engine::GameObject>& root,
                            const std::vector<engine::Ref<engine::Renderer>>& parts);
  /// Merges the parts of each level into one skinned renderer under the root
  /// (sub-meshes kept, one per part sub-mesh, with the parts' materials in
  /// order), puts levels 0 to 2 into the detail group, flattens by mode and
  /// sets the flattened character's bounds from the coarsest level. Missing
  /// parts are skipped; the parts themselves stay as they were.
  static void CombineParts(const engine::Ref<engine::GameObject>& root,
                           const std::vector<engine::Ref<engine::SkinnedMeshRenderer>>& parts);
  /// One renderer named root name + suffix holding the combined sub-meshes;
  /// null for an empty list.
  static engine::Ref<engine::SkinnedMeshRenderer> CombineGroup(const std::vector<engine::CombineInstance>& combine,
                                                               const std::vector<engine::Ref<engine::Material>>& materials,
                                                               const engine::Ref<engine::GameObject>& root,
                                                               std::string_view suffix);
  static void OptimizeHierarchy(const engine::Ref<engine::GameObject>& root);
  static void DeoptimizeHierarchy(const engine::Ref<engine::GameObject>& root);
};

}  // namespace kestrel::render
