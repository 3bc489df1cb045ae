// Outlines of flat meshes for rope walls: border loops in winding order,
// unwelded seams, holes running the other way, (x, z, y) points, and edges
// shared by more than two triangles.

#include <gtest/gtest.h>

#include <vector>

#include "engine/EngineFixture.h"
#include "engine/Mesh.h"
#include "world/rope/HalfEdgeMeshBuilder.h"

namespace kestrel::world {
namespace {

using engine::Mesh;
using engine::Ref;
using engine::Vector3;

class OutlineTest : public engine::testing::EngineTest {
 protected:
  /// Vertex i at (i, 0.5 * i, 10 + i) unless given.
  static Ref<Mesh> Make(std::vector<int> triangles, std::vector<Vector3> vertices = {}) {
    if (vertices.empty()) {
      for (int i = 0; i < 8; ++i) vertices.push_back({static_cast<float>(i), 0.5f * i, 10.0f + i});
    }
    Ref<Mesh> m = Mesh::Create("flat");
    m->SetVertices(vertices);
    m->SetTriangles(triangles);
    return m;
  }
  /// Each outline as the vertex indices of its points (read back from x).
  static std::vector<std::vector<int>> Loops(const Mesh& mesh) {
    RopeWallData data;
    data.outlines.push_back({{{99, 99, 99}}});  // replaced
    HalfEdgeMeshBuilder::BuildOutlines(mesh, data);
    std::vector<std::vector<int>> loops;
    for (const WallOutline& o : data.outlines) {
      std::vector<int> ids;
      for (const Vector3& p : o.points) ids.push_back(static_cast<int>(p.x));
      loops.push_back(ids);
    }
    return loops;
  }
};

TEST_F(OutlineTest, TrianglesQuadsAndClosedMeshes) {
  EXPECT_EQ(Loops(*Make({0, 1, 2})), (std::vector<std::vector<int>>{{0, 1, 2}}));
  EXPECT_EQ(Loops(*Make({0, 1, 2, 0, 2, 3})), (std::vector<std::vector<int>>{{0, 1, 2, 3}})) << "shared indices";
  EXPECT_EQ(Loops(*Make({0, 1, 2, 3, 4, 5})), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}))
      << "the same quad with its shared corners duplicated";
  EXPECT_TRUE(Loops(*Make({0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0})).empty()) << "a closed tetrahedron";

  RopeWallData data;
  HalfEdgeMeshBuilder::BuildOutlines(*Make({0, 1, 2}), data);
  ASSERT_EQ(data.outlines.size(), 1u);
  EXPECT_EQ(data.outlines[0].points[2], Vector3(2, 12, 1)) << "(x, z, y)";
}

TEST_F(OutlineTest, AHoleGivesASecondLoopRunningTheOtherWay) {
  // A square ring in the x-z plane: outer corners 0-3, inner 4-7.
  const std::vector<Vector3> v = {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {0, 0, 3}, {1, 0, 1}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2}};
  std::vector<int> t;
  for (int k = 0; k < 4; ++k) {
    const int o = k, o1 = (k + 1) % 4, i = 4 + k, i1 = 4 + (k + 1) % 4;
    t.insert(t.end(), {o, o1, i1, o, i1, i});
  }
  RopeWallData data;
  HalfEdgeMeshBuilder::BuildOutlines(*Make(t, v), data);
  ASSERT_EQ(data.outlines.size(), 2u);
  auto area = [](const WallOutline& o) {
    float a = 0;
    for (size_t n = 0; n < o.points.size(); ++n) {
      const Vector3 p = o.points[n], q = o.points[(n + 1) % o.points.size()];
      a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
  };
  EXPECT_EQ(data.outlines[0].points.size(), 4u);
  EXPECT_EQ(data.outlines[1].points.size(), 4u);
  EXPECT_FLOAT_EQ(area(data.outlines[0]), 9);
  EXPECT_FLOAT_EQ(area(data.outlines[1]), -1) << "the hole runs the other way";
}

TEST_F(OutlineTest, AnEdgeOfThreeTrianglesIsLinkedPairByPair) {
  // 0-1 is an edge of all three; the first triangle's pairs with the second, then the third.
  EXPECT_EQ(Loops(*Make({0, 1, 2, 1, 0, 3, 1, 0, 4})), (std::vector<std::vector<int>>{{1, 2, 0, 3}, {0, 4}}));
}

}  // namespace
}  // namespace kestrel::world
