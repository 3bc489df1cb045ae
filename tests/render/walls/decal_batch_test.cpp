// A wall's decal batches: which batches and materials the decal settings
// give (one face or both, one material for both faces or two), the material
// values of holes and cracks, a lightmapped wall's property block against an
// unlit one's, the mesh split into sub-meshes, and the teardown.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/LightmapSettings.h"
#include "engine/Texture.h"
#include "render/walls/DecalBatch.h"
#include "render/walls/GeometryData.h"
#include "render/walls/WallAsset.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"

namespace kestrel::render {
namespace {

using engine::Material;
using engine::Ref;

// Fixture for the batch tests. Build turns settings_ and asset_ into batches_; a test then calls
// SetUp on a batch to get its child object, and ApplyMesh once instances have been written.
class DecalBatchTest : public ::testing::Test {
 protected:
  DecalBatchTest() {
    shader_ = engine::Shader::Define(GeometryDataUtil::kShaderName);
    prefab_ = engine::GameObject::Create("decal prefab");
    prefab_->AddComponent<engine::MeshFilter>();
    prefab_->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(Material::Create(shader_));
    // BuildBatches takes no prefab argument; it is offered through the session's asset provider
    // under this path, so the source has to be set before the first Build.
    assets_->assets[GeometryDataUtil::kPrefabPath] = Ref<engine::Object>(prefab_.get());
    session::AssetProvider::GetInstance().SetSource(assets_);
    front_ = Material::Create(engine::Shader::Define("Wall/Front"));
    back_ = Material::Create(engine::Shader::Define("Wall/Back"));
  }
  ~DecalBatchTest() override {
    // The batches go first, while the prefab, the crack prefabs and the asset source they were
    // built from still exist.
    batches_.clear();
    for (Ref<engine::GameObject>& go : made_) engine::Object::DestroyImmediate(go.get());
    engine::Object::DestroyImmediate(prefab_.get());
    // The helper and the lightmap settings keep static state, which would otherwise carry over
    // into the next test.
    GeometryDataUtil::Reset();
    engine::LightmapSettings::Reset();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  /// A crack prefab with a renderer of the material, and a mesh filter unless told otherwise.
  Ref<engine::GameObject> CrackPrefab(const Ref<Material>& m, bool withFilter = true) {
    Ref<engine::GameObject> go = engine::GameObject::Create("crack");
    made_.push_back(go);
    if (withFilter) go->AddComponent<engine::MeshFilter>();
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
    return go;
  }
  // Replaces the whole list, which destroys the earlier batches: a reference to one of them must
  // not be used after another Build.
  void Build(bool bothFaces) {
    asset_.decalFlags = bothFaces ? 2 : 0;
    batches_ = GeometryDataUtil::BuildBatches(asset_, &settings_);
  }

  Ref<engine::Shader> shader_;
  Ref<engine::GameObject> prefab_;
  std::shared_ptr<kestrel::testing::AssetTableSource> assets_ = std::make_shared<kestrel::testing::AssetTableSource>();
  Ref<Material> front_, back_;
  WallAsset asset_;
  WallDecalSettings settings_;
  std::vector<std::unique_ptr<DecalBatch>> batches_;
  std::vector<Ref<engine::GameObject>> made_;
};

// Runs the settings through a table of cases, then checks which kinds of batch a crack prefab,
// both settings together, or no settings at all give.
TEST_F(DecalBatchTest, TheSettingsGiveOneEntryPerMaterialNumberedFrontFirst) {
  // Codes hold one side per byte, the first slot lowest: 0x0201 is front (1) in slot 0 and back
  // (2) in slot 1. With two materials the back entry comes first in the list, yet sub-mesh numbers
  // follow the slots, so the list reads {1, 0}. With only a back material, the back takes slot 0
  // and the code is 0x02.
  struct Case {
    const char* what;
    bool bothFaces, front, back;
    std::vector<uint32_t> entryCodes;  // in list order, entries without a material as 0
    std::vector<int> submeshes;        // of the entries with a material, in list order
    uint32_t codes;
    int slots;
  } cases[] = {
      {"one face", false, true, true, {1}, {0}, 0x01, 1},
      {"both faces, one material", true, true, false, {0x0201}, {0}, 0x0201, 2},
      {"both faces, the same material twice", true, true, true, {0x0201}, {0}, 0x0201, 2},
      {"both faces, two materials", true, true, true, {2, 1}, {1, 0}, 0x0201, 2},
      {"both faces, only a back material", true, false, true, {2, 0}, {0}, 0x02, 1},
  };
  for (const Case& c : cases) {
    settings_.holeMaterial = c.front ? front_ : nullptr;
    // The word "same" in a case's text decides that the back uses the front's material, so
    // rewording that text changes what is tested.
    const bool same = std::string(c.what).find("same") != std::string::npos;
    settings_.backHoleMaterial = c.back ? (same ? front_ : back_) : nullptr;
    Build(c.bothFaces);
    // Two materials still share one batch; they differ by entry and sub-mesh, not by batch.
    ASSERT_EQ(batches_.size(), 1u) << c.what;
    const DecalBatch& b = *batches_[0];
    EXPECT_EQ(b.GetKind(), DecalBatch::kHoles);
    std::vector<uint32_t> codes;
    std::vector<int> submeshes;
    for (const SubMeshInstance& e : b.GetMaterials()) {
      codes.push_back(e.HasMaterial() ? e.codes : 0);
      // An entry without a material counts as code 0 but adds no sub-mesh, so the submeshes list
      // can be compared with submeshCount below.
      if (!e.HasMaterial()) continue;
      submeshes.push_back(e.submeshIndex);
      EXPECT_EQ(e.material->shader(), shader_) << c.what << ": a copy with the decal shader";
      // The entry must hold its own copy, so that values set for the decals do not end up on the
      // material the settings refer to.
      EXPECT_NE(e.material.get(), front_.get());
    }
    EXPECT_EQ(codes, c.entryCodes) << c.what;
    EXPECT_EQ(submeshes, c.submeshes) << c.what;
    EXPECT_EQ(b.GetMeshData().codes, c.codes) << c.what;
    EXPECT_EQ(b.GetSlotCount(), c.slots) << c.what;
    EXPECT_EQ(b.GetMeshData().submeshCount, static_cast<int>(c.submeshes.size())) << c.what;
  }

  // Clearing the settings also drops the hole materials of the last case, which leaves the crack
  // prefab as the only source of a batch.
  settings_ = {};
  settings_.crackPrefab = CrackPrefab(front_, false);
  Build(false);
  ASSERT_EQ(batches_.size(), 1u);
  EXPECT_EQ(batches_[0]->GetKind(), DecalBatch::kCracks);
  EXPECT_TRUE(batches_[0]->GetMaterials().empty()) << "a crack prefab without a mesh filter gives no entry";
  settings_.crackPrefab = CrackPrefab(back_);
  settings_.holeMaterial = front_;
  Build(false);
  ASSERT_EQ(batches_.size(), 2u) << "holes, then cracks";
  EXPECT_EQ(batches_[1]->GetMaterials().size(), 1u);
  // Null settings are valid input and give an empty list, even though asset_ is unchanged.
  EXPECT_TRUE(GeometryDataUtil::BuildBatches(asset_, nullptr).empty());
  ASSERT_TRUE(GeometryDataUtil::GetQuad(true));
  EXPECT_EQ(GeometryDataUtil::GetQuad(true)->colors()[0].a, 1.0f);
  EXPECT_EQ(GeometryDataUtil::GetQuad(false)->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
}

// Sets up a hole batch and a crack batch on a lightmapped wall and compares their materials,
// property blocks and child renderers, then repeats the hole batch on a wall without a lightmap.
TEST_F(DecalBatchTest, ALightmappedWallPassesItsLightmapAndEachKindGetsItsMaterialValues) {
  auto texture = std::make_shared<engine::Texture2D>("lightmap");
  // Entry 0 is left empty and the texture sits at 1, so the texture check below passes only if the
  // renderer's index is really used.
  engine::LightmapSettings::SetLightmaps({{}, {Ref<engine::Object>(texture.get()), {}}});
  Ref<engine::GameObject> wall = engine::GameObject::Create("wall");
  Ref<engine::MeshRenderer> renderer = wall->AddComponent<engine::MeshRenderer>();
  renderer->lightmapIndex = 1;
  renderer->lightmapScaleOffset = {0.5f, 0.5f, 0.25f, 0};
  // The fields get different values, so that a mix-up between two vectors in the property block
  // shows.
  GeometryData w;
  w.layer = 9;
  w.stencilReference = 3;
  w.lightmapRect = {1, 2, 3, 4};
  w.inverseSize = {0.5f, 1, 2, 0};
  w.cornerA = {1, 0, 0, 0};
  w.cornerB = {0, 1, 0, 0};
  w.flipped = true;
  w.worldToLocal = engine::Matrix4x4::TRS({1, 2, 3}, engine::Quaternion::identity(), {1, 1, 1});

  settings_.holeMaterial = front_;
  settings_.crackPrefab = CrackPrefab(back_);
  Build(false);
  ASSERT_EQ(batches_.size(), 2u);
  const DecalBatch::Properties& id = DecalBatch::Ids();
  struct Expect {
    float depthOffset, depthWrite, comparison, source, destination;
    bool crack;
  } expect[] = {{-4, 0, 3, 5, 10, false}, {0.5f, 1, 8, 1, 0, true}};
  for (int kind = 0; kind < 2; ++kind) {
    DecalBatch& b = *batches_[static_cast<size_t>(kind)];
    // SetUp creates the child under the renderer's object, on the layer from w; its name is the
    // batch's position in the list, "0" or "1".
    b.SetUp(w, renderer.get());
    ASSERT_TRUE(b.IsSetUp());
    EXPECT_TRUE(b.IsLightmapped());
    Ref<engine::GameObject> child = b.GetChild();
    EXPECT_EQ(child->name(), std::to_string(kind));
    EXPECT_EQ(child->layer(), 9);
    EXPECT_EQ(child->transform()->parent().get(), wall->transform().get());
    const Material& m = *b.GetMaterials()[0].material;
    const Expect& e = expect[kind];
    EXPECT_TRUE(m.enableInstancing);
    EXPECT_EQ(m.IsKeywordEnabled(DecalBatch::kCrackKeyword), e.crack) << kind;
    EXPECT_TRUE(m.IsKeywordEnabled(DecalBatch::kLightmapKeyword)) << kind;
    EXPECT_FLOAT_EQ(m.GetFloat(id.depthOffset), e.depthOffset) << kind;
    EXPECT_FLOAT_EQ(m.GetFloat(id.depthWrite), e.depthWrite) << kind;
    EXPECT_FLOAT_EQ(m.GetFloat(id.stencilComparison), e.comparison) << kind;
    EXPECT_FLOAT_EQ(m.GetFloat(id.sourceBlend), e.source) << kind;
    EXPECT_FLOAT_EQ(m.GetFloat(id.destinationBlend), e.destination) << kind;
    EXPECT_EQ(m.HasProperty(id.stencilReference), !e.crack) << "only holes test the wall's stencil";
    const engine::MaterialPropertyBlock& block = b.GetPropertyBlock();
    EXPECT_EQ(block.GetVector(id.lightmapRect), w.lightmapRect);
    EXPECT_EQ(block.GetVector(id.inverseSize), w.inverseSize);
    EXPECT_EQ(block.GetVector(id.cornerA), w.cornerA);
    EXPECT_EQ(block.GetVector(id.cornerB), w.cornerB);
    EXPECT_FLOAT_EQ(block.GetFloat(id.flip), 1);
    EXPECT_EQ(block.GetTexture(id.lightmap).get(), texture.get());
    EXPECT_EQ(block.GetVector(id.lightmapScaleOffset), renderer->lightmapScaleOffset);
    EXPECT_EQ(block.GetMatrix(id.worldToLocal), w.worldToLocal);
    Ref<engine::MeshRenderer> childRenderer = child->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(childRenderer->sharedMaterials().size(), 1u);
    EXPECT_TRUE(childRenderer->HasPropertyBlock(0)) << "the block on the material's index";
    EXPECT_EQ(childRenderer->shadowCastingMode, engine::ShadowCastingMode::kOff);
    EXPECT_FALSE(childRenderer->receiveShadows);
    EXPECT_EQ(childRenderer->lightProbeUsage, engine::ProbeUsage::kOff);
    EXPECT_EQ(childRenderer->reflectionProbeUsage, engine::ProbeUsage::kOff);
  }
  EXPECT_FLOAT_EQ(batches_[0]->GetMaterials()[0].material->GetFloat(id.stencilReference), 3);

  // An index of -1 stands for no lightmap. The batches are built anew, so no keyword or block
  // value from the lightmapped set-up is left to hide a mistake.
  renderer->lightmapIndex = -1;
  Build(false);
  batches_[0]->SetUp(w, renderer.get());
  EXPECT_FALSE(batches_[0]->IsLightmapped());
  const engine::MaterialPropertyBlock& unlit = batches_[0]->GetPropertyBlock();
  EXPECT_TRUE(unlit.HasProperty(id.worldToLocal)) << "the matrix only";
  for (int p : {id.lightmapRect, id.inverseSize, id.cornerA, id.cornerB, id.flip, id.lightmap, id.lightmapScaleOffset})
    EXPECT_FALSE(unlit.HasProperty(p)) << engine::Shader::IDToName(p);
  EXPECT_FALSE(batches_[0]->GetMaterials()[0].material->IsKeywordEnabled(DecalBatch::kLightmapKeyword));
  // This wall was never added to made_, so the fixture would not destroy it.
  engine::Object::DestroyImmediate(wall.get());
}

// Follows one batch from instances to mesh and on to disposal: keys and quads go in through a job,
// ApplyMesh puts the mesh on the child's filter, and Dispose takes back everything the batch made.
TEST_F(DecalBatchTest, TheInstancesBecomeOneSubMeshPerMaterialAndTheBatchFreesWhatItMade) {
  // Counted before Build, so the copies for front and back show up as exactly 2 more and must be
  // gone again after Dispose.
  const int materialsBefore = Material::LiveCount();
  settings_.holeMaterial = front_;
  settings_.backHoleMaterial = back_;
  Build(true);
  ASSERT_EQ(batches_.size(), 1u);
  DecalBatch& b = *batches_[0];
  GeometryData w;
  w.wallBounds = engine::Bounds({0, 1, 0}, {4, 2, 0.2f});
  // SetUp also works without a wall renderer; the child and its mesh filter are still made.
  b.SetUp(w, nullptr);
  ASSERT_EQ(Material::LiveCount(), materialsBefore + 2);
  Ref<engine::MeshFilter> filter = b.GetChild()->GetComponent<engine::MeshFilter>();

  // The job gets copies of the batch's handles, but these share their storage and count with the
  // batch, which is how ApplyMesh sees what is written through the job.
  MeshDataInstanceJob job{kDecalMarker, b.GetInstances(), b.GetMeshData()};
  const int32_t keys[] = {MeshDataOpJob::PackKey(1, 0), MeshDataOpJob::PackKey(2, 1), MeshDataOpJob::PackKey(3, 0)};
  for (int32_t key : keys) {
    const int i = job.instances.Add(key);
    // The buffers grow before the write, because the new instance i is the last one, at count - 1,
    // and needs room for its quads.
    job.meshData.Resize(job.instances.Count());
    for (int code : {kFrontSide, kBackSide})
      job.meshData.GetView(code).WriteInstance(i, engine::Matrix4x4::TRS({static_cast<float>(i), 0, 0},
                                                                        engine::Quaternion::identity(), {1, 1, 1}));
  }
  // Indices are built once per side and only after the last instance is in, since they have to
  // cover the full count.
  for (int code : {kFrontSide, kBackSide}) job.BuildIndices(job.meshData.GetView(code));
  b.ApplyMesh();
  Ref<engine::Mesh> mesh = filter->sharedMesh;
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->name(), DecalBatch::kMeshName);
  // 3 instances with 2 slots of 4 corners make 24 vertices; each slot then has 3 quads of 6
  // indices, 18 in all.
  EXPECT_EQ(mesh->vertexCount(), 3 * 2 * 4);
  EXPECT_EQ(mesh->colors().size(), 24u);
  ASSERT_EQ(mesh->subMeshCount(), 2);
  const std::vector<int> frontIndices = mesh->GetTriangles(0), backIndices = mesh->GetTriangles(1);
  EXPECT_EQ(frontIndices.size(), 18u);
  EXPECT_EQ(backIndices.size(), 18u);
  EXPECT_EQ((std::vector<int>(frontIndices.begin(), frontIndices.begin() + 6)), (std::vector<int>{0, 1, 2, 0, 2, 3}))
      << "the front slot's first quad";
  // Vertices are grouped by instance, not by side: instance 0 has its front quad at 0 to 3 and its
  // back quad at 4 to 7.
  EXPECT_EQ(backIndices[0], 4) << "the back slot starts at the instance's second quad";
  EXPECT_EQ(mesh->bounds().center, w.wallBounds.center) << "the wall's box";

  // Emptying the table through the job is enough; the next ApplyMesh finds a count of 0 and takes
  // the mesh off the filter.
  for (int32_t key : keys) job.Remove(key);
  b.ApplyMesh();
  EXPECT_FALSE(filter->sharedMesh) << "no instances, nothing shown";

  // Fetched before Dispose, so that the Ref can show afterwards that the object was destroyed.
  Ref<engine::GameObject> child = b.GetChild();
  b.Dispose();
  EXPECT_FALSE(child) << "the child goes at once";
  EXPECT_FALSE(mesh) << "and the mesh";
  EXPECT_EQ(Material::LiveCount(), materialsBefore);
  // A repeated Dispose has to do nothing, and the fixture still destroys this batch afterwards.
  b.Dispose();
}

}  // namespace
}  // namespace kestrel::render
