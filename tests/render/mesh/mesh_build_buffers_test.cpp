// The shared mesh build buffers: queued index arrays checked against the
// mesh, ranges, vertices and colours applied and emptied, storage kept.

#include <gtest/gtest.h>

#include <vector>

#include "engine/EngineFixture.h"
#include "engine/Mesh.h"
#include "render/mesh/MeshBuildBuffers.h"
#include "support/LogCapture.h"

namespace kestrel::render {
namespace {

using engine::Mesh;
using engine::Ref;

// The buffers are static and shared by the whole process, so they are cleared on both sides of a
// test: before, to drop what others left, and after, so no queued pointer to a test's local array
// stays behind.
class MeshBuildBuffersTest : public engine::testing::EngineTest {
 protected:
  MeshBuildBuffersTest() { MeshBuildBuffers::Clear(); }
  ~MeshBuildBuffersTest() override { MeshBuildBuffers::Clear(); }
  static Ref<Mesh> Quad() {
    Ref<Mesh> m = Mesh::Create("quad");
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    m->SetTriangles({0, 1, 2});
    return m;
  }
};

TEST_F(MeshBuildBuffersTest, AnIndexPastTheVerticesKeepsEverythingQueuedForALaterApply) {
  Ref<Mesh> mesh = Quad();
  // The arrays are queued by address and must stay alive until the second apply below has emptied
  // the queue.
  const std::vector<int> first{0, 1, 2}, second{0, 2, 4};
  MeshBuildBuffers::QueueIndexArray(&first);
  MeshBuildBuffers::QueueIndexArray(&second);
  // Four vertices allow indices 0 to 3. The first array is valid by itself, but one bad index in
  // the second holds back both.
  EXPECT_FALSE(MeshBuildBuffers::TryApplyIndices(*mesh, 0)) << "index 4 equals the vertex count";
  EXPECT_EQ(MeshBuildBuffers::QueuedArrays(), 2u);
  EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2})) << "nothing applied";

  // A fifth vertex makes index 4 valid, so the same queue now applies without being filled again.
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}});
  // Read after the vertices changed, so a difference later could only come from applying the
  // indices.
  const engine::Bounds before = mesh->bounds();
  EXPECT_TRUE(MeshBuildBuffers::TryApplyIndices(*mesh, 0));
  EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 4})) << "in queue order";
  EXPECT_EQ(mesh->bounds().center, before.center) << "bounds are not recalculated";
  EXPECT_EQ(MeshBuildBuffers::QueuedArrays(), 0u);
  EXPECT_EQ(MeshBuildBuffers::IndexCount(), 0u);

  // This is not a no-op: applying an empty queue replaces the mesh's triangles with nothing.
  EXPECT_TRUE(MeshBuildBuffers::ApplyIndices(*mesh, 0));
  EXPECT_TRUE(mesh->triangles().empty()) << "nothing queued: an empty list";
}

TEST_F(MeshBuildBuffersTest, RangesAppendTheirSegmentAndABadRangeIsLogged) {
  Ref<Mesh> mesh = Quad();
  const std::vector<int> source{0, 1, 2, 0, 2, 3};
  EXPECT_TRUE(MeshBuildBuffers::AddIndexRange(source, 3, 0));
  EXPECT_EQ(MeshBuildBuffers::IndexCount(), 0u) << "a count of 0 adds nothing";
  kestrel::testing::LogCapture log;
  // Start 4 plus count 3 ends at 7, past the six source entries; the negative start is refused as
  // well. Start 3 plus count 3 ends exactly at 6 and is accepted.
  EXPECT_FALSE(MeshBuildBuffers::AddIndexRange(source, 4, 3));
  EXPECT_FALSE(MeshBuildBuffers::AddIndexRange(source, -1, 3));
  EXPECT_EQ(log.Count(engine::LogType::Error, "index range"), 2u);
  EXPECT_TRUE(MeshBuildBuffers::AddIndexRange(source, 3, 3));
  // The range added earlier (0, 2, 3) comes first and the list passed here follows it.
  EXPECT_TRUE(MeshBuildBuffers::ApplyIndicesFrom(*mesh, std::vector<int>{0, 1, 2}, 0));
  EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 2, 3, 0, 1, 2}));
  EXPECT_GE(MeshBuildBuffers::IndexCapacity(), MeshBuildBuffers::kCapacity) << "storage kept";
}

TEST_F(MeshBuildBuffersTest, VerticesAndColoursGoIntoTheMeshAndTheListsEmpty) {
  Ref<Mesh> mesh = Mesh::Create("strip");
  const std::vector<engine::Vector3> vertices{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The last colour has alpha 0, so comparing it after the mesh's own colour conversion also shows
  // that alpha is kept.
  const std::vector<engine::Color32> colours{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 0}};
  MeshBuildBuffers::AddVertices(vertices);
  MeshBuildBuffers::AddColours(colours);
  EXPECT_TRUE(MeshBuildBuffers::ApplyVerticesAndColours(*mesh));
  EXPECT_EQ(mesh->vertices(), vertices);
  ASSERT_EQ(mesh->colors().size(), 3u);
  EXPECT_EQ(engine::Color32(mesh->colors()[2]), colours[2]);
  EXPECT_EQ(MeshBuildBuffers::VertexCount(), 0u);
}

}  // namespace
}  // namespace kestrel::render
