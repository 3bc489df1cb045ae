/*
 * Puts a model's separate parts under one root, either as they are (AssembleParts) or merged into
 * one skinned mesh per detail level (CombineParts). Two naming rules drive both: a marker in a
 * part's name picks its level, and a prefix of the root's name picks the mode, which decides the
 * bones that stay exposed. Both deactivate the root, attach the renderers, flatten the hierarchy,
 * fill the LOD group and activate the root again, in that order. CombineParts then also adjusts
 * the bounds in modes 1 and 3.
 */
#include "render/models/ModelAssembler.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "core/TransformUtil.h"
#include "engine/SkinnedMesh.h"
#include "engine/Transform.h"

namespace kestrel::render {

using engine::GameObject;
using engine::Ref;
using engine::Renderer;

namespace {

struct BoneSets {
  // Indexed by mode; entry 0 stays empty and serves every mode outside 1 to 3.
  std::array<std::vector<std::string>, 4> byMode;
  // Mode 3 must be filled first, because mode 2 takes LeftToeBase and Jaw from it by position (16
  // and 22). Inserting a name before them would change mode 2 as well.
  BoneSets() {
    // Set 2 (mode 3): the full set; entry 10 is the bounds bone, 28 and 29 the hands.
    byMode[3] = {"Hips",         "Spine",        "Spine1",       "Spine2",       "Neck",
                 "Head",         "LeftShoulder", "LeftArm",      "LeftForeArm",  "BoundsCenter",
                 "RightShoulder", "RightArm",    "RightForeArm", "LeftUpLeg",    "LeftLeg",
                 "LeftFoot",     "LeftToeBase",  "RightUpLeg",   "RightLeg",     "RightFoot",
                 "RightToeBase", "HeadTop",      "Jaw",          "LeftEye",      "RightEye",
                 "WeaponBack",   "WeaponHip",    ModelAssembler::kHandBoneB, ModelAssembler::kHandBoneA};
    // Set 1 (mode 2): hand A twice, two bones of the full set, hand B.
    byMode[2] = {ModelAssembler::kHandBoneA, byMode[3][16], byMode[3][22], ModelAssembler::kHandBoneB,
                 ModelAssembler::kHandBoneA};
    // Set 0 (mode 1).
    byMode[1] = {"Hips", "Head", ModelAssembler::kHandBoneB, "Spine", "LeftFoot", "RightFoot"};
  }
};

const BoneSets& Bones() {
  static const BoneSets sets;
  return sets;
}

bool Has(std::string_view name, std::string_view marker) { return name.find(marker) != std::string_view::npos; }
// substr clips to the name's length, so a name shorter than the prefix simply compares unequal.
bool Starts(std::string_view name, std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; }

void Flatten(const Ref<GameObject>& root, int mode) {
  if (mode >= 1 && mode <= 3) engine::AnimatorUtility::OptimizeTransformHierarchy(root, ModelAssembler::ExposedBones(mode));
}

}  // namespace

// The result is the level plus one, because 0 means no marker; callers use it as a group index.
// The first match wins, so a name with the markers of levels 0 and 2 gives 1.
int ModelAssembler::GetLodLevel(std::string_view partName) {
  if (Has(partName, kLod0Marker)) return 1;
  if (Has(partName, kLod1Marker)) return 2;
  if (Has(partName, kLod2Marker)) return 3;
  return 0;
}

int ModelAssembler::GetOptimizationMode(std::string_view rootName) {
  if (Starts(rootName, kModePrefix2)) return 3;
  if (Starts(rootName, kModePrefix1)) return 2;
  if (Starts(rootName, kModePrefix0)) return 1;
  return 0;
}

const std::vector<std::string>& ModelAssembler::ExposedBones(int mode) {
  return Bones().byMode[static_cast<size_t>(mode >= 1 && mode <= 3 ? mode : 0)];
}

void ModelAssembler::AssembleParts(const Ref<GameObject>& root, const std::vector<Ref<Renderer>>& parts) {
  if (!root) return;
  const int mode = GetOptimizationMode(root->name());
  root->SetActive(false);
  std::array<std::vector<Ref<Renderer>>, 4> groups;
  for (const Ref<Renderer>& part : parts) {
    if (!part) continue;
    const int group = GetLodLevel(part->gameObject()->name());
    Ref<engine::Transform> t = part->transform();
    t->SetParent(root->transform(), true);
    // These local resets replace the world pose that SetParent kept, so the part ends exactly on
    // the root's origin.
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalRotation(engine::Quaternion::identity());
    t->SetLocalScale({1, 1, 1});
    if (group > 0) groups[static_cast<size_t>(group)].push_back(part);
  }
  // Done after the parts are attached, so that flattening sees the complete hierarchy.
  Flatten(root, mode);
  if (Ref<engine::LODGroup> lodGroup = root->GetComponent<engine::LODGroup>()) {
    std::vector<engine::LOD> lods = lodGroup->GetLODs();
    for (size_t j = 0; j < 3 && j < lods.size(); ++j) {
      // A level without parts keeps the renderers it already had. Unmarked parts (group 0) hang
      // under the root but join no level.
      if (!groups[j + 1].empty()) lods[j].renderers = groups[j + 1];
    }
    lodGroup->SetLODs(std::move(lods));
  }
  // The root ends active even if it was inactive on entry.
  root->SetActive(true);
}

void ModelAssembler::CombineParts(const Ref<GameObject>& root,
                                  const std::vector<Ref<engine::SkinnedMeshRenderer>>& parts) {
  if (!root) return;
  const int mode = GetOptimizationMode(root->name());
  root->SetActive(false);
  std::array<std::vector<Ref<engine::Material>>, 4> materials;
  std::array<std::vector<engine::CombineInstance>, 4> combine;
  for (const Ref<engine::SkinnedMeshRenderer>& part : parts) {
    if (!part) continue;  // a destroyed part has nothing left to give
    const size_t group = static_cast<size_t>(GetLodLevel(part->gameObject()->name()));
    for (const Ref<engine::Material>& m : part->sharedMaterials()) materials[group].push_back(m);
    if (!part->sharedMesh) continue;
    // Each sub-mesh becomes an entry of its own: a part with 3 sub-meshes adds 3 to its group.
    for (int sub = 0; sub < part->sharedMesh->subMeshCount(); ++sub)
      combine[group].push_back(engine::CombineInstance{part->sharedMesh, sub, engine::Matrix4x4::identity()});
  }
  // The returned renderer is not kept: the base mesh joins no LOD and takes no part in the bounds
  // step below.
  CombineGroup(combine[0], materials[0], root, kBaseSuffix);
  const std::array<Ref<engine::SkinnedMeshRenderer>, 3> levels = {
      CombineGroup(combine[1], materials[1], root, kLod0Marker),
      CombineGroup(combine[2], materials[2], root, kLod1Marker),
      CombineGroup(combine[3], materials[3], root, kLod2Marker)};
  Flatten(root, mode);
  if (Ref<engine::LODGroup> lodGroup = root->GetComponent<engine::LODGroup>()) {
    std::vector<engine::LOD> lods = lodGroup->GetLODs();
    for (size_t j = 0; j < 3 && j < lods.size(); ++j) {
      if (levels[j]) lods[j].renderers = {Ref<Renderer>(levels[j].get())};
    }
    lodGroup->SetLODs(std::move(lods));
  }
  root->SetActive(true);

  const Ref<engine::SkinnedMeshRenderer>& coarsest = levels[2];
  // Without a coarsest level, or in modes 0 and 2, each renderer keeps the bounds of its own
  // combined mesh.
  if (!coarsest || (mode != 1 && mode != 3)) return;
  engine::Bounds bounds = coarsest->GetLocalAABB();
  if (mode == 1) {
    bounds.extents = {10, 10, 10};
  } else {
    // The hierarchy is already flattened here, so the lookup depends on mode 3 exposing this bone.
    Ref<engine::Transform> bone = TransformUtil::FindDeep(root->transform(), kBoundsBone);
    if (!bone) return;  // no bone to take the space from: the bounds stay
    Ref<engine::Transform> rootT = root->transform();
    // The centre goes from root space to world space and then into the bone's space; q below does
    // the same for directions.
    bounds.center = bone->InverseTransformPoint(rootT->TransformPoint(bounds.center));
    const engine::Quaternion q = engine::Quaternion::Inverse(bone->rotation()) * rootT->rotation();
    const engine::Vector3 e = q * bounds.extents;
    // Rotating can turn components negative, so their absolute values are taken before the margin
    // is added. Extents (0.5, 1, 0.25) turned 90 degrees about z become (-1, 0.5, 0.25) and are
    // stored as (1.25, 1, 0.5).
    bounds.extents = {std::fabs(e.x) + 0.25f, std::fabs(e.y) + 0.5f, std::fabs(e.z) + 0.25f};
  }
  for (const Ref<engine::SkinnedMeshRenderer>& r : levels)
    if (r) r->SetLocalAABB(bounds);
}

Ref<engine::SkinnedMeshRenderer> ModelAssembler::CombineGroup(const std::vector<engine::CombineInstance>& combine,
                                                              const std::vector<Ref<engine::Material>>& materials,
                                                              const Ref<GameObject>& root, std::string_view suffix) {
  // A group that gave no meshes creates no object, and the null result makes CombineParts leave
  // that LOD as it was.
  if (combine.empty() || !root) return nullptr;
  Ref<GameObject> go = GameObject::Create(root->name() + std::string(suffix));
  go->transform()->SetParent(root->transform(), true);
  Ref<engine::SkinnedMeshRenderer> renderer = go->AddComponent<engine::SkinnedMeshRenderer>();
  renderer->AdoptMesh(engine::Mesh::Create(go->name()));
  engine::CombineMeshes(*renderer->sharedMesh, combine, false, false);
  // Starting bounds, which CombineParts may replace with ones shared by the three levels.
  renderer->SetLocalAABB(renderer->sharedMesh->bounds());
  renderer->SetSharedMaterials(materials);
  return renderer;
}

// Exposes the full mode 3 set whatever the root's name says.
void ModelAssembler::OptimizeHierarchy(const Ref<GameObject>& root) {
  engine::AnimatorUtility::OptimizeTransformHierarchy(root, ExposedBones(3));
}

void ModelAssembler::DeoptimizeHierarchy(const Ref<GameObject>& root) {
  engine::AnimatorUtility::DeoptimizeTransformHierarchy(root);
}

}  // namespace kestrel::render
