// A wall's renderer and its decal jobs: visible faces and their keys, the
// holes and cracks a run keeps, adds and drops, the 512 cap, clear-only runs,
// superseded and disposed jobs, the stencil copy of the mesh, and the
// lightmap corners.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/Jobs.h"
#include "engine/NativeArray.h"
#include "render/mesh/MeshBuildBuffers.h"
#include "render/walls/GeometryData.h"
#include "render/walls/WallFixture.h"

namespace kestrel::render {
namespace {

using engine::Ref;

class WallDecalsTest : public engine::testing::EngineTest, public testing::WallParts {
 protected:
  ~WallDecalsTest() override {
    for (auto& g : walls_) g->Dispose();
    walls_.clear();
    engine::JobSystem::SetWorkerCount(0);
  }
  std::shared_ptr<GeometryData> Renderer(const WallAsset& asset, int stencil = 2) {
    Ref<engine::GameObject> go = WallObject();
    auto g = std::make_shared<GeometryData>(stencil, go->GetComponent<engine::MeshFilter>(),
                                            go->GetComponent<engine::MeshRenderer>(), &asset, &asset.decals);
    g->Init();
    g->SwapMaterial(true);
    walls_.push_back(g);
    return g;
  }
  static std::set<int32_t> Keys(const DecalBatch* b) {
    std::set<int32_t> keys;
    for (int i = 0; b && i < b->GetCount(); ++i) keys.insert(b->GetKeyAt(i));
    return keys;
  }
  std::vector<std::shared_ptr<GeometryData>> walls_;
};

TEST_F(WallDecalsTest, VisibleFacesSkipGoneBlocksAndFacesNextToStandingOnes) {
  auto asset = Row(3);
  engine::NativeList<int32_t> keys(8, engine::Allocator::Temp);
  // Block 1 is gone, block 2 is present but not 255: only 255 neighbours hide a face.
  GeometryDataUtil::CollectIndicesAndKeys(keys, *asset, {255, 0, 7});
  std::vector<int32_t> got(keys.data(), keys.data() + keys.Length());
  EXPECT_EQ(got, (std::vector<int32_t>{0 << 16 | 0, 0 << 16 | 1, 2 << 16 | 0, 2 << 16 | 1}))
      << "block 0's faces (no neighbour, a gone one) and all of block 2's";
  EXPECT_EQ(MeshBuildBuffers::QueuedArrays(), 2u + 4u) << "two blocks' triangles and four faces";

  keys.Clear();
  GeometryDataUtil::CollectIndicesAndKeys(keys, *asset, {255, 255, 255});
  std::vector<int32_t> outer(keys.data(), keys.data() + keys.Length());
  EXPECT_EQ(outer, (std::vector<int32_t>{0, 2 << 16 | 1})) << "only the row's two outer faces";
  keys.Dispose();
  MeshBuildBuffers::Clear();
}

TEST_F(WallDecalsTest, HolesSitOnGoneNeighboursAndCracksOnTheVisibleFacesPoints) {
  Manager();
  auto asset = Row(3);
  asset->decals.crackPrefab = CrackPrefab(holeMaterial);
  auto wall = Renderer(*asset);
  const auto states = Broken(3, {1});
  wall->Apply(&states, nullptr);
  Frame();
  DecalBatch* holes = wall->FindBatch(DecalBatch::kHoles);
  DecalBatch* cracks = wall->FindBatch(DecalBatch::kCracks);
  ASSERT_TRUE(holes && cracks);
  EXPECT_EQ(Keys(holes), (std::set<int32_t>{1})) << "the outer faces have no block behind them";
  EXPECT_EQ(Keys(cracks), (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  // A hole's front quad is centred on the block, in front of the wall, sized by its radius.
  const MeshData& m = holes->GetMeshData();
  engine::Vector3 centre;
  for (int c = 0; c < 4; ++c) centre = centre + m.vertices[c] * 0.25f;
  EXPECT_NEAR(centre.x, 1, 1e-5f);
  EXPECT_NEAR(centre.z, 0.1f, 1e-5f);
  EXPECT_NEAR((m.vertices[0] - m.vertices[2]).magnitude(), 1.2f * 1.41421356f, 1e-4f);
  ASSERT_TRUE(holes->GetMesh());
  EXPECT_EQ(holes->GetMesh()->vertexCount(), 8) << "one instance, both faces";

  // The same states again: nothing moves.
  const std::vector<engine::Vector3> before(m.vertices.data(), m.vertices.data() + m.vertices.Length());
  wall->Apply(&states, nullptr);
  Frame();
  EXPECT_EQ(std::vector<engine::Vector3>(m.vertices.data(), m.vertices.data() + m.vertices.Length()), before);
  EXPECT_EQ(holes->GetCount(), 1);

  // Block 1 back and block 0 gone: the hole moves, the cracks follow block 1's faces.
  const auto next = Broken(3, {0});
  wall->Apply(&next, nullptr);
  Frame();
  EXPECT_EQ(Keys(holes), (std::set<int32_t>{0}));
  EXPECT_EQ(Keys(cracks), (std::set<int32_t>{2, 3, 6, 7}));
  EXPECT_EQ(holes->GetMeshData().vertices.Length(), 8) << "the buffers hold exactly the instances";
}

TEST_F(WallDecalsTest, NoStatesEmptiesEveryBatchAndShowsTheBaseMesh) {
  Manager();
  auto asset = Row(3);
  auto wall = Renderer(*asset);
  const auto states = Broken(3, {1});
  wall->Apply(&states, nullptr);
  Frame();
  ASSERT_EQ(wall->FindBatch(DecalBatch::kHoles)->GetCount(), 1);
  Ref<engine::Mesh> shown;
  wall->Apply(nullptr, [&](Ref<engine::Mesh> mesh) { shown = mesh; });
  Frame();
  EXPECT_EQ(wall->FindBatch(DecalBatch::kHoles)->GetCount(), 0);
  EXPECT_EQ(shown, asset->baseMesh);
  EXPECT_EQ(wall->GetBinding().renderer->sharedMaterial(), wallMaterial);
  EXPECT_FALSE(wall->GetBinding().renderer->additionalVertexStreams);
}

TEST_F(WallDecalsTest, AHoleBatchWithoutCracksOnlyChangesHoles) {
  Manager();
  auto asset = Row(4);
  auto wall = Renderer(*asset);
  ASSERT_EQ(wall->FindBatch(DecalBatch::kCracks), nullptr);
  EXPECT_NE(wall->GetJobRecord().cracks.marker, kDecalMarker) << "a placeholder";
  const auto states = Broken(4, {1, 2});
  wall->Apply(&states, nullptr);
  Frame();
  EXPECT_EQ(Keys(wall->FindBatch(DecalBatch::kHoles)), (std::set<int32_t>{1, 2}));
  EXPECT_EQ(wall->GetJobRecord().cracks.instances.Count(), -1);
}

TEST_F(WallDecalsTest, AddingStopsAt512Instances) {
  Manager();
  // 600 blocks with every other one gone: 300 holes and 1,200 crack points wanted.
  auto asset = Row(600);
  asset->decals.crackPrefab = CrackPrefab(holeMaterial);
  auto wall = Renderer(*asset);
  std::vector<uint8_t> states(600, 255);
  for (int i = 1; i < 600; i += 2) states[static_cast<size_t>(i)] = 0;
  wall->Apply(&states, nullptr);
  Frame();
  DecalBatch* cracks = wall->FindBatch(DecalBatch::kCracks);
  EXPECT_EQ(cracks->GetCount(), 512);
  EXPECT_EQ(cracks->GetMeshData().vertices.Length(), 512 * 2 * 4);
  EXPECT_EQ(cracks->GetMeshData().indices.Length(), 512 * 2 * 6);
  EXPECT_EQ(wall->FindBatch(DecalBatch::kHoles)->GetCount(), 300);
}

TEST_F(WallDecalsTest, TwoAppliesInOneFrameChainAndOnlyTheSecondRebuilds) {
  engine::JobSystem::SetWorkerCount(2);
  Ref<VisibilityManager> manager = Manager();
  auto asset = Row(4);
  auto wall = Renderer(*asset);
  const auto first = Broken(4, {1}), second = Broken(4, {2});
  wall->Apply(&first, nullptr);
  const int firstVersion = wall->GetJobVersion();
  wall->Apply(&second, nullptr);
  EXPECT_EQ(manager->PendingJobs(), 2u);
  // The job threads finish in their own time; the manager takes each run in a later frame.
  for (int i = 0; i < 2000 && manager->PendingJobs() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Frame();
  }
  ASSERT_EQ(manager->PendingJobs(), 0u);
  DecalBatch* holes = wall->FindBatch(DecalBatch::kHoles);
  EXPECT_EQ(Keys(holes), (std::set<int32_t>{2})) << "the second ran after the first";
  Ref<engine::Mesh> mesh = holes->GetMesh();
  ASSERT_TRUE(mesh);
  const int built = mesh->version;
  GeometryDataJobParallel stale;
  stale.version = firstVersion;
  wall->OnJobCompleted(stale);
  EXPECT_EQ(mesh->version, built) << "a superseded run is ignored";
}

TEST_F(WallDecalsTest, AJobPendingAtDisposeIsCompletedAndIgnoredAfterwards) {
  engine::JobSystem::SetWorkerCount(1);
  const int liveBefore = engine::NativeAllocations::LivePersistent();
  Ref<VisibilityManager> manager = Manager();
  {
    auto asset = Row(4);
    auto wall = Renderer(*asset);
    // Keep the only worker busy so the decal job is still queued at dispose.
    std::atomic<bool> release{false};
    engine::JobHandle busy = engine::JobSystem::Schedule([&] {
      while (!release.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    });
    const auto states = Broken(4, {1});
    wall->Apply(&states, nullptr);
    release = true;
    wall->Dispose();
    busy.Complete();
    EXPECT_FALSE(wall->IsValid());
    EXPECT_EQ(wall->FindBatch(DecalBatch::kHoles)->GetChild(), nullptr);
    Frame();  // the manager finds the run done and its renderer gone
    EXPECT_EQ(manager->PendingJobs(), 0u);
    walls_.clear();
    asset.reset();
  }
  engine::Object::DestroyImmediate(manager->gameObject().get());  // frees the pooled key lists
  EXPECT_EQ(engine::NativeAllocations::LivePersistent(), liveBefore) << "nothing of the wall is left";
}

TEST_F(WallDecalsTest, WithoutDecalSettingsTheCopyShowsTheStandingBlocksWithTheStencilMaterial) {
  Manager();
  auto asset = Row(3);
  Ref<engine::GameObject> go = WallObject();
  auto wall = std::make_shared<GeometryData>(5, go->GetComponent<engine::MeshFilter>(),
                                             go->GetComponent<engine::MeshRenderer>(), asset.get(), nullptr);
  walls_.push_back(wall);
  wall->Init();
  EXPECT_TRUE(wall->GetBatches().empty());
  const auto states = Broken(3, {0, 2});
  Ref<engine::Mesh> shown;
  wall->Apply(&states, [&](Ref<engine::Mesh> mesh) { shown = mesh; });
  ASSERT_TRUE(shown);
  EXPECT_NE(shown, asset->baseMesh);
  EXPECT_EQ(shown->triangles(), (std::vector<int>{4, 5, 6, 4, 6, 7, 4, 5, 7, 5, 6, 7}))
      << "block 1 and both its faces";
  Ref<engine::MeshRenderer> renderer = go->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(renderer->sharedMaterial(), wall->GetStencilMaterial());
  EXPECT_EQ(wall->GetStencilMaterial()->GetFloat(DecalBatch::Ids().stencilReference), 5.0f);
  EXPECT_EQ(renderer->additionalVertexStreams, asset->copySource);
}

TEST_F(WallDecalsTest, WithoutAWallJobManagerApplyDoesNothing) {
  auto asset = Row(3);
  auto wall = Renderer(*asset);
  const auto states = Broken(3, {1});
  bool called = false;
  wall->Apply(&states, [&](Ref<engine::Mesh>) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(wall->GetBinding().filter->sharedMesh, asset->baseMesh);
  EXPECT_EQ(wall->FindBatch(DecalBatch::kHoles)->GetCount(), 0);
}

TEST_F(WallDecalsTest, LightmapCornersComeFromTheOutlineOrDefaultToTheUnitSquare) {
  auto asset = Row(2);
  auto plain = Renderer(*asset);
  EXPECT_EQ(plain->cornerA, engine::Vector4(0, 0, 0, 0));
  EXPECT_EQ(plain->cornerB, engine::Vector4(1, 1, 1, 1));
  EXPECT_FALSE(plain->flipped);
  const engine::Bounds b = asset->baseMesh->bounds();
  EXPECT_EQ(plain->lightmapRect, engine::Vector4(b.min().x, b.min().y, b.max().x, b.max().y));
  EXPECT_NEAR(plain->inverseSize.x, 1.0f / b.size().x, 1e-6f);

  asset->outlinePoints = {{0, 1}, {2, 0}, {0, 0}, {2, 1}};
  asset->depthSpacing = 0.3f;
  auto outlined = Renderer(*asset);
  EXPECT_EQ(outlined->cornerA, engine::Vector4(0, 1, 2, 0));
  EXPECT_EQ(outlined->cornerB, engine::Vector4(0, 0, 2, 1));
  EXPECT_TRUE(outlined->flipped) << "c0.y above c2.y";
  const engine::Vector3 min = asset->bounds.min();
  EXPECT_EQ(outlined->lightmapRect, engine::Vector4(min.x, min.y, min.z + 0.3f, 0.3f));

  Ref<engine::GameObject> bare = engine::GameObject::Create("bare");
  bare->AddComponent<engine::MeshFilter>();
  GeometryData invalid(2, bare->GetComponent<engine::MeshFilter>(), bare->AddComponent<engine::MeshRenderer>(),
                       asset.get(), nullptr);
  EXPECT_FALSE(invalid.IsValid()) << "a renderer without a material";
  EXPECT_FALSE(invalid.GetStencilMaterial());
  engine::Object::DestroyImmediate(bare.get());
}

}  // namespace
}  // namespace kestrel::render
