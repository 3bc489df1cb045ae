// Outlines of flat meshes for rope walls: border loops in winding order,
// unwelded seams, holes running the other way, (x, z, y) points, and edges
// shared by more than two triangles.

#include <gtest/gtest.h>

#include <random>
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

// The outlines by the plain definition: an edge is on the border unless
// another triangle runs between its two vertices the other way; a loop starts
// at the first unused border edge (triangle order) and goes on with the first
// unused border edge leaving the vertex it reached.
std::vector<std::vector<int>> ReferenceLoops(const std::vector<int>& t) {
  struct Edge {
    int from, to;
    size_t face;
  };
  std::vector<Edge> edges;
  for (size_t j = 0; j + 2 < t.size(); j += 3)
    for (size_t k = 0; k < 3; ++k) edges.push_back({t[j + k], t[j + (k + 1) % 3], j / 3});
  std::vector<Edge> border;
  for (const Edge& e : edges) {
    bool twin = false;
    for (const Edge& o : edges) twin = twin || (o.face != e.face && o.from == e.to && o.to == e.from);
    if (!twin) border.push_back(e);
  }
  std::vector<bool> used(border.size(), false);
  std::vector<std::vector<int>> loops;
  for (size_t s = 0; s < border.size(); ++s) {
    if (used[s]) continue;
    used[s] = true;
    std::vector<int> loop{border[s].from};
    int at = border[s].to;
    for (;;) {
      size_t n = 0;
      while (n < border.size() && (used[n] || border[n].from != at)) ++n;
      if (n == border.size()) break;
      used[n] = true;
      loop.push_back(border[n].from);
      at = border[n].to;
    }
    loops.push_back(loop);
  }
  return loops;
}

TEST_F(OutlineTest, SmallTangledMeshesGiveTheLoopsOfThePlainDefinition) {
  // Few vertices, so repeated, reversed, degenerate and fan-shared edges and
  // vertices touching several loops all come up.
  std::mt19937 rng(17);
  for (int mesh = 0; mesh < 300; ++mesh) {
    std::vector<int> t;
    const int triangles = 1 + static_cast<int>(rng() % 10);
    for (int i = 0; i < 3 * triangles; ++i) t.push_back(static_cast<int>(rng() % 6));
    ASSERT_EQ(Loops(*Make(t)), ReferenceLoops(t)) << "mesh " << mesh;
  }
}

}  // namespace
}  // namespace kestrel::world
