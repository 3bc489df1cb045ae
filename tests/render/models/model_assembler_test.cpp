/*
 * Checks how a character model is put together from separate skinned parts, either by moving the
 * parts under a root or by merging their meshes into one renderer per detail level. A part's name
 * decides its level, and the root's name decides a mode, which in turn selects the bones kept
 * exposed and the way bounds are set. AssembleParts and CombineParts both write their renderers
 * into the root's LODGroup and leave a level alone when no part belongs to it. The fixture fills
 * the levels with a known prefab renderer, so an untouched level is easy to recognise.
 */
#include "render/models/ModelAssembler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Material.h"
#include "engine/Player.h"
#include "engine/SkinnedMesh.h"

namespace kestrel::render {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Renderer;
using engine::SkinnedMeshRenderer;

// Supplies roots, parts and a player on a manual clock that the tests do not advance.
class ModelAssemblerTest : public ::testing::Test {
 protected:
  /// A part instance holding one skinned renderer, placed away from the origin.
  Ref<Renderer> Part(const std::string& name) {
    Ref<GameObject> go = GameObject::Create(name);
    // An offset and a scale other than the defaults make it visible whether assembling resets the
    // local transform.
    go->transform()->SetPosition({4, 5, 6});
    go->transform()->SetLocalScale({2, 2, 2});
    return go->AddComponent<SkinnedMeshRenderer>();
  }
  /// A root with a detail group of `levels` entries, each holding one prefab renderer.
  Ref<GameObject> Root(const std::string& name, int levels) {
    Ref<GameObject> root = GameObject::Create(name);
    Ref<engine::LODGroup> group = root->AddComponent<engine::LODGroup>();
    std::vector<engine::LOD> lods(static_cast<size_t>(levels));
    // The same renderer goes into every level; finding it there later means the level was not
    // replaced.
    for (auto& lod : lods) lod.renderers = {prefabRenderer};
    group->SetLODs(lods);
    return root;
  }
  // Reads the group again on each call, so it shows what the assembler last stored; a level that
  // does not exist throws.
  static std::vector<Ref<Renderer>> Level(const Ref<GameObject>& root, size_t j) {
    return root->GetComponent<engine::LODGroup>()->GetLODs().at(j).renderers;
  }

  // Declared before the prefab renderer, so the player exists before any object is created and is
  // destroyed after the reference below.
  engine::Player player{std::make_shared<engine::ManualClock>()};
  Ref<Renderer> prefabRenderer = GameObject::Create("PrefabBody")->AddComponent<SkinnedMeshRenderer>();
};

TEST_F(ModelAssemblerTest, NamesGiveLevelsAndModes) {
  // Levels count from 1 so that 0 can mean no level: _LOD0 gives 1. The match is case-sensitive,
  // and a name with both _LOD2 and _LOD0 counts as _LOD0.
  const std::pair<const char*, int> levels[] = {
      {"body_LOD0", 1}, {"body_LOD1", 2}, {"body_LOD2", 3}, {"body", 0}, {"body_LOD2_LOD0", 1}, {"body_lod1", 0}};
  for (auto [name, level] : levels) EXPECT_EQ(ModelAssembler::GetLodLevel(name), level) << name;
  // CharHero_ also begins with Char, so the longer prefix has to win or heroes would get mode 1.
  // The prefix counts only at the start of the name, hence 0 for xChar.
  const std::pair<const char*, int> modes[] = {
      {"CharHero_01", 3}, {"Npc_01", 2}, {"Char_01", 1}, {"Prop", 0}, {"xChar", 0}};
  for (auto [name, mode] : modes) EXPECT_EQ(ModelAssembler::GetOptimizationMode(name), mode) << name;
  EXPECT_EQ(ModelAssembler::ExposedBones(1).size(), 6u);
  EXPECT_EQ(ModelAssembler::ExposedBones(2).size(), 5u);
  EXPECT_EQ(ModelAssembler::ExposedBones(3).size(), 29u);
  EXPECT_TRUE(ModelAssembler::ExposedBones(0).empty());
  // The shared entries: the hands and two bones of the full set.
  const auto& s0 = ModelAssembler::ExposedBones(1);
  const auto& s1 = ModelAssembler::ExposedBones(2);
  const auto& s2 = ModelAssembler::ExposedBones(3);
  EXPECT_EQ(s0[2], ModelAssembler::kHandBoneB);
  // The hand bone sits at both ends of this list, so its five entries name at most four different
  // bones.
  EXPECT_EQ(s1[0], ModelAssembler::kHandBoneA);
  EXPECT_EQ(s1[4], ModelAssembler::kHandBoneA);
  EXPECT_EQ(s1[3], ModelAssembler::kHandBoneB);
  EXPECT_EQ(s2[28], ModelAssembler::kHandBoneA);
  EXPECT_EQ(s2[27], ModelAssembler::kHandBoneB);
  EXPECT_EQ(s1[1], s2[16]);
  EXPECT_EQ(s1[2], s2[22]);
}

TEST_F(ModelAssemblerTest, PartsMoveUnderTheRootAndFillTheirLevels) {
  Ref<GameObject> root = Root("CharHero_Soldier", 3);
  Ref<Renderer> lod0 = Part("body_LOD0");
  Ref<Renderer> lod1 = Part("body_LOD1");
  Ref<Renderer> plain = Part("hair");
  // The empty reference in the middle must be skipped without stopping the parts after it.
  ModelAssembler::AssembleParts(root, {lod0, Ref<Renderer>(), lod1, plain});
  for (const Ref<Renderer>& part : {lod0, lod1, plain}) {
    EXPECT_EQ(part->transform()->parent(), root->transform()) << part->gameObject()->name();
    EXPECT_EQ(part->transform()->localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(part->transform()->localScale(), (engine::Vector3{1, 1, 1}));
  }
  // Level 1 from the name goes to group index 0, level 2 to index 1. The hair part has level 0, so
  // it is moved under the root but entered in no detail level.
  EXPECT_EQ(Level(root, 0), std::vector<Ref<Renderer>>{lod0});
  EXPECT_EQ(Level(root, 1), std::vector<Ref<Renderer>>{lod1});
  EXPECT_EQ(Level(root, 2), std::vector<Ref<Renderer>>{prefabRenderer}) << "an empty level keeps the prefab's";
  EXPECT_TRUE(root->activeSelf());
  EXPECT_TRUE(engine::AnimatorUtility::IsOptimized(root));
  EXPECT_EQ(engine::AnimatorUtility::ExposedTransforms(root).size(), 29u) << "mode 3 keeps the full set";
}

TEST_F(ModelAssemblerTest, LevelsPastTheGroupAndRootsWithoutOneAreLeft) {
  Ref<GameObject> root = Root("Npc_Guard", 2);
  // The name gives level 3 but the group has only two, so the part is parented and neither level
  // changes.
  Ref<Renderer> far = Part("body_LOD2");
  ModelAssembler::AssembleParts(root, {far});
  EXPECT_EQ(far->transform()->parent(), root->transform());
  EXPECT_EQ(Level(root, 0), std::vector<Ref<Renderer>>{prefabRenderer});
  EXPECT_EQ(Level(root, 1), std::vector<Ref<Renderer>>{prefabRenderer});
  EXPECT_EQ(engine::AnimatorUtility::ExposedTransforms(root), ModelAssembler::ExposedBones(2));

  // Without a LODGroup there is nowhere to enter the part, yet it is still moved under the root.
  Ref<GameObject> bare = GameObject::Create("Prop");
  Ref<Renderer> part = Part("body_LOD0");
  ModelAssembler::AssembleParts(bare, {part});
  EXPECT_EQ(part->transform()->parent(), bare->transform());
  EXPECT_FALSE(engine::AnimatorUtility::IsOptimized(bare)) << "mode 0 leaves the hierarchy";
}

TEST_F(ModelAssemblerTest, TheHierarchySwitchesBetweenFlatAndFull) {
  Ref<GameObject> root = GameObject::Create("Prop");
  // Called directly, this exposes the full set even for a root whose name gives mode 0; the mode
  // check belongs to assembling.
  ModelAssembler::OptimizeHierarchy(root);
  EXPECT_EQ(engine::AnimatorUtility::ExposedTransforms(root), ModelAssembler::ExposedBones(3));
  ModelAssembler::DeoptimizeHierarchy(root);
  EXPECT_FALSE(engine::AnimatorUtility::IsOptimized(root));
  EXPECT_TRUE(engine::AnimatorUtility::ExposedTransforms(root).empty());
}

/// A skinned part whose mesh has `subMeshes` triangles of three vertices each.
Ref<SkinnedMeshRenderer> MeshPart(const std::string& name, int subMeshes, int materials) {
  Ref<SkinnedMeshRenderer> r = GameObject::Create(name)->AddComponent<SkinnedMeshRenderer>();
  Ref<engine::Mesh> mesh = engine::Mesh::Create(name);
  std::vector<engine::Vector3> vertices;
  for (int s = 0; s < subMeshes; ++s) {
    // Sub-mesh s lies at x = s with y from 0 to 2, so a mesh with one sub-mesh has centre (0, 1,
    // 0) and extents (0, 1, 0). The bounds tests below rely on these numbers.
    for (int k = 0; k < 3; ++k) vertices.push_back({static_cast<float>(s), static_cast<float>(k), 0});
  }
  mesh->SetVertices(vertices);
  mesh->SetSubMeshCount(subMeshes);
  for (int s = 0; s < subMeshes; ++s) mesh->SetTriangles({3 * s, 3 * s + 1, 3 * s + 2}, s);
  r->sharedMesh = mesh;
  std::vector<Ref<engine::Material>> ms;
  // Separate material objects, so their order can be checked by identity; their number need not
  // match the sub-meshes.
  for (int m = 0; m < materials; ++m) ms.push_back(engine::Material::Create(Ref<engine::Shader>()));
  r->SetSharedMaterials(ms);
  return r;
}

TEST_F(ModelAssemblerTest, CombiningKeepsOneSubMeshPerPartSubMeshAndTheMaterialsInOrder) {
  Ref<GameObject> root = Root("Prop", 3);
  Ref<SkinnedMeshRenderer> a = MeshPart("coat_LOD0", 2, 3);  // one material more than sub-meshes
  Ref<SkinnedMeshRenderer> b = MeshPart("boots_LOD0", 1, 1);
  Ref<SkinnedMeshRenderer> gone = MeshPart("hat_LOD0", 1, 1);
  // Destroyed before combining, so the list holds a reference to a dead part that must add neither
  // geometry nor materials.
  engine::Object::DestroyImmediate(gone->gameObject());
  ModelAssembler::CombineParts(root, {a, gone, b, MeshPart("badge", 1, 1)});
  std::vector<Ref<Renderer>> level0 = Level(root, 0);
  ASSERT_EQ(level0.size(), 1u);
  auto combined = Ref<SkinnedMeshRenderer>(dynamic_cast<SkinnedMeshRenderer*>(level0[0].get()));
  ASSERT_TRUE(combined);
  EXPECT_EQ(combined->gameObject()->name(), "Prop_LOD0");
  EXPECT_EQ(combined->transform()->parent(), root->transform());
  // Two sub-meshes from the coat and one from the boots; the destroyed hat and the badge, which
  // has no level, do not count.
  EXPECT_EQ(combined->sharedMesh->subMeshCount(), 3);
  // The coat's 6 vertices are brought in once for each of its two sub-meshes, and the boots add 3:
  // 6 + 6 + 3 = 15.
  EXPECT_EQ(combined->sharedMesh->vertexCount(), 15) << "each entry brings its mesh's vertices";
  // The second entry starts at vertex 6 and its own indices are 3, 4, 5, giving 9, 10, 11. The
  // third starts at 12.
  EXPECT_EQ(combined->sharedMesh->GetTriangles(1), (std::vector<int>{9, 10, 11}));
  EXPECT_EQ(combined->sharedMesh->GetTriangles(2), (std::vector<int>{12, 13, 14})) << "offset by the earlier vertices";
  // Material lists are joined part by part, 3 + 1 = 4, without being cut to the sub-mesh count of
  // 3.
  ASSERT_EQ(combined->sharedMaterials().size(), 4u);
  EXPECT_EQ(combined->sharedMaterials()[3], b->sharedMaterials()[0]) << "the extra material shifts the next part's";
  EXPECT_EQ(Level(root, 1), std::vector<Ref<Renderer>>{prefabRenderer});
  EXPECT_TRUE(root->transform()->Find("Prop_Base")) << "parts without a level combine outside the detail group";
  EXPECT_TRUE(a->gameObject()->activeSelf()) << "the parts are left to the caller";
}

TEST_F(ModelAssemblerTest, FlattenedCharactersGetBoundsFromTheCoarsestLevel) {
  // Gives a three-level root with parts for the first and last level only. The middle level keeps
  // the prefab renderer, so combining yields two new renderers. The finer part is listed first, so
  // the coarsest level is not simply the first one met.
  auto coarse = [&](const std::string& rootName) {
    Ref<SkinnedMeshRenderer> part = MeshPart("body_LOD2", 1, 1);
    Ref<SkinnedMeshRenderer> fine = MeshPart("body_LOD0", 1, 1);
    Ref<GameObject> root = Root(rootName, 3);
    return std::pair{root, std::vector<Ref<SkinnedMeshRenderer>>{fine, part}};
  };
  auto renderers = [this](const Ref<GameObject>& root) {  // the combined ones
    std::vector<Ref<SkinnedMeshRenderer>> out;
    const std::vector<engine::LOD> lods = root->GetComponent<engine::LODGroup>()->GetLODs();
    for (size_t j = 0; j < 3; ++j) {
      // Skips the prefab renderer, which is a skinned renderer too and would pass the cast.
      for (const Ref<Renderer>& r : lods[j].renderers)
        if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(r.get()); s && r != prefabRenderer) out.emplace_back(s);
    }
    return out;
  };

  // Mode 1: the coarse level's centre with extents of 10 (its mesh spans y 0 to 2).
  auto [root1, parts1] = coarse("Char_A");
  ModelAssembler::CombineParts(root1, parts1);
  std::vector<Ref<SkinnedMeshRenderer>> r1 = renderers(root1);
  ASSERT_EQ(r1.size(), 2u);
  for (const auto& r : r1) EXPECT_EQ(r->GetLocalAABB().extents, (engine::Vector3{10, 10, 10}));

  for (const auto& r : r1) EXPECT_EQ(r->GetLocalAABB().center, (engine::Vector3{0, 1, 0})) << "the coarse level's centre";

  // Mode 2 leaves the engine's bounds; mode 3 without the bone too.
  auto [root2, parts2] = coarse("Npc_A");
  ModelAssembler::CombineParts(root2, parts2);
  // These are the plain mesh bounds: half of the y span of 2, and no width in x or z.
  for (const auto& r : renderers(root2)) EXPECT_EQ(r->GetLocalAABB().extents, (engine::Vector3{0, 1, 0}));
  // A mode 3 root without a kBoundsBone child, so there is no bone space to work in and the bounds
  // stay as they were.
  auto [root3, parts3] = coarse("CharHero_A");
  ModelAssembler::CombineParts(root3, parts3);
  for (const auto& r : renderers(root3)) EXPECT_EQ(r->GetLocalAABB().extents, (engine::Vector3{0, 1, 0}));
}

TEST_F(ModelAssemblerTest, TheBoneSpaceTurnsTheExtents) {
  Ref<GameObject> root = Root("CharHero_B", 3);
  Ref<GameObject> bone = GameObject::Create(ModelAssembler::kBoundsBone);
  bone->transform()->SetParent(root->transform(), false);
  // A quarter turn about y swaps the x and z extents and keeps y, which makes the change of space
  // visible.
  bone->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
  Ref<SkinnedMeshRenderer> part = MeshPart("body_LOD2", 1, 1);
  engine::Mesh& mesh = *part->sharedMesh;
  // Opposite corners around the origin give extents (1, 2, 3). Three vertices are kept, so the
  // triangle 0, 1, 2 set by MeshPart stays valid.
  mesh.SetVertices({{-1, -2, -3}, {1, 2, 3}, {0, 0, 0}});
  ModelAssembler::CombineParts(root, {part});
  Ref<Renderer> level2 = Level(root, 2).at(0);
  auto* r = dynamic_cast<SkinnedMeshRenderer*>(level2.get());
  ASSERT_NE(r, nullptr);
  const engine::Vector3 e = r->GetLocalAABB().extents;
  // Turned into the bone's space, (1, 2, 3) becomes (3, 2, 1); the expected extents are larger
  // than that by 0.25, 0.5 and 0.25. The tolerance covers rounding in the rotation.
  EXPECT_NEAR(e.x, 3.25f, 1e-4f);
  EXPECT_NEAR(e.y, 2.5f, 1e-4f);
  EXPECT_NEAR(e.z, 1.25f, 1e-4f);
}

TEST_F(ModelAssemblerTest, LargeGroupsGetWideIndices) {
  Ref<GameObject> root = Root("Prop", 1);
  Ref<SkinnedMeshRenderer> big = MeshPart("big_LOD0", 1, 1);
  // Only the vertex count matters here; the part's single triangle still uses indices 0 to 2.
  big->sharedMesh->SetVertices(std::vector<engine::Vector3>(40000));
  Ref<SkinnedMeshRenderer> big2 = MeshPart("big2_LOD0", 1, 1);
  big2->sharedMesh->SetVertices(std::vector<engine::Vector3>(30000));
  ModelAssembler::CombineParts(root, {big});
  auto* one = dynamic_cast<SkinnedMeshRenderer*>(Level(root, 0).at(0).get());
  EXPECT_EQ(one->sharedMesh->indexFormat(), engine::IndexFormat::UInt16);
  Ref<GameObject> root2 = Root("Prop", 1);
  // Each part alone would fit 16-bit indices, so the format has to follow the combined total of
  // 40,000 + 30,000. The first part can be used again because combining leaves its inputs intact.
  ModelAssembler::CombineParts(root2, {big, big2});
  auto* two = dynamic_cast<SkinnedMeshRenderer*>(Level(root2, 0).at(0).get());
  EXPECT_EQ(two->sharedMesh->indexFormat(), engine::IndexFormat::UInt32) << "70,000 vertices";
}

}  // namespace
}  // namespace kestrel::render
