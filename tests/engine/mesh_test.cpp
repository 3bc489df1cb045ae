// Meshes as engine objects: their checked channels and index lists, bounds,
// normals, combining, the file form, and the world bounds renderers give.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/LODGroup.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/SkinnedMesh.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::engine::testing {
namespace {

class MeshTest : public EngineTest {};

/// A 1 x 1 square in the xy plane from (0, 0) whose front faces -z.
Ref<Mesh> Quad(const std::string& name = "quad") {
  Ref<Mesh> m = Mesh::Create(name);
  m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  // The edges (0,1,0) and (1,1,0) of the first triangle cross to (0,0,-1), and the second triangle
  // winds the same way. Vertices are set first because index lists are checked against them.
  m->SetTriangles({0, 1, 2, 0, 2, 3});
  return m;
}

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(MeshTest, MeshesAreObjectsWhoseHandlesDieWithThem) {
  // Counts are compared with the value at entry, so meshes that were alive before the test do not
  // disturb it.
  const int before = Mesh::LiveCount();
  Ref<Mesh> a = Quad("a");
  Ref<Mesh> copy = Mesh::Create(a);
  EXPECT_EQ(Mesh::LiveCount(), before + 2);
  EXPECT_EQ(copy->name(), "a");
  copy->SetTriangles({0, 1, 2});
  EXPECT_EQ(a->triangles().size(), 6u) << "a copy has its own data";
  // The handle itself turns false, and a copy asked of it gives null without raising the live
  // count, so only the first copy is left in the sum below.
  Object::DestroyImmediate(a);
  EXPECT_FALSE(a);
  EXPECT_FALSE(Mesh::Create(a)) << "nothing to copy";
  EXPECT_EQ(Mesh::LiveCount(), before + 1);
  Object::DestroyImmediate(copy);
}

TEST_F(MeshTest, IndexListsAreCheckedAgainstTheVerticesAndTheFormat) {
  Ref<Mesh> m = Quad();
  // The second sub-mesh makes 0 and 1 valid targets, so 2 and -1 in the table are the nearest
  // numbers outside the range.
  m->SetSubMeshCount(2);
  // Each why is a fragment the logged error has to contain, and it also labels a failing case.
  struct Case {
    std::vector<int> indices;
    int subMesh;
    const char* why;
  };
  const Case refused[] = {
      {{0, 1, 4}, 0, "outside the 4 vertices"},
      {{0, -1, 2}, 1, "index -1"},
      {{0, 1}, 0, "multiple of three"},
      {{0, 1, 2}, 2, "no sub-mesh 2"},
      {{0, 1, 2}, -1, "no sub-mesh -1"},
  };
  for (const Case& c : refused) {
    // A new capture per case keeps the count of one error from including earlier refusals.
    kestrel::testing::LogCapture log;
    EXPECT_FALSE(m->SetTriangles(c.indices, c.subMesh)) << c.why;
    EXPECT_EQ(log.Count(LogType::Error, c.why), 1u) << log.Dump();
  }
  EXPECT_EQ(m->GetTriangles(0), (std::vector<int>{0, 1, 2, 0, 2, 3})) << "a refused list changes nothing";
  // Sub-mesh 1 follows the six indices of sub-mesh 0 in the joined list, so it starts at 6. A
  // sub-mesh that does not exist gives -1 as its start and an empty list.
  ASSERT_TRUE(m->SetIndices({3, 2, 1}, 1));
  EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3, 3, 2, 1}));
  EXPECT_EQ(m->GetIndexStart(1), 6);
  EXPECT_EQ(m->GetIndexStart(2), -1);
  EXPECT_TRUE(m->GetTriangles(5).empty());

  kestrel::testing::LogCapture log;
  EXPECT_FALSE(m->SetVertices({{0, 0, 0}, {1, 0, 0}})) << "the triangles reach vertex 3";
  EXPECT_EQ(m->vertexCount(), 4);
  EXPECT_FALSE(m->SetNormals({{0, 0, 1}})) << "one normal per vertex";
  EXPECT_FALSE(m->SetColors({Color::red()}));
  // One error each for the vertices, the normals and the colours.
  EXPECT_EQ(log.Errors(), 3u) << log.Dump();

  // Past 65,535 an index needs the 32-bit format, and then 16 bits are refused.
  Ref<Mesh> big = Mesh::Create("big");
  // With 70,000 vertices the index 65536 names an existing vertex, so its refusal can come from
  // the index format alone.
  big->SetVertices(std::vector<Vector3>(70000));
  EXPECT_FALSE(big->SetTriangles({0, 1, 65536}, 0));
  ASSERT_TRUE(big->SetIndexFormat(IndexFormat::UInt32));
  EXPECT_TRUE(big->SetTriangles({0, 1, 65536}, 0));
  EXPECT_FALSE(big->SetIndexFormat(IndexFormat::UInt16));
  EXPECT_EQ(big->indexFormat(), IndexFormat::UInt32);
  // Replacing the list removes the index that held the format at 32 bits, and the change back can
  // then succeed.
  EXPECT_TRUE(big->SetTriangles({0, 1, 65535}, 0));
  EXPECT_TRUE(big->SetIndexFormat(IndexFormat::UInt16)) << "65,535 still fits";
}

TEST_F(MeshTest, BoundsFollowTheVerticesUnlessKept) {
  Ref<Mesh> m = Quad();
  // Bounds takes a centre and a size: corners (0,0,0) and (1,1,0) give centre (0.5, 0.5, 0) and
  // size (1, 1, 0).
  EXPECT_EQ(m->bounds(), Bounds({0.5f, 0.5f, 0}, {1, 1, 0}));
  m->SetBounds(Bounds({0, 0, 0}, {4, 4, 4}));
  // The false keeps the bounds set by hand; the same call without it, two lines on, computes them
  // from the vertices again.
  m->SetTriangles({0, 1, 2}, 0, false);
  EXPECT_EQ(m->bounds().size(), (Vector3{4, 4, 4})) << "set without recalculation";
  m->SetTriangles({0, 1, 2}, 0);
  EXPECT_EQ(m->bounds().size(), (Vector3{1, 1, 0}));
  // Four vertices replace four, so the triangles stay valid, and the bounds follow without another
  // call.
  m->SetVertices({{-2, 0, 0}, {0, 1, 0}, {1, 1, 3}, {1, 0, 0}});
  EXPECT_EQ(m->bounds().min(), (Vector3{-2, 0, 0}));
  EXPECT_EQ(m->bounds().max(), (Vector3{1, 1, 3}));

  const int version = m->version;
  // Clear drops the triangles along with the vertices but leaves one empty sub-mesh. That is why a
  // single vertex is accepted afterwards, where leftover triangles would have had it refused.
  m->Clear();
  EXPECT_EQ(m->vertexCount(), 0);
  EXPECT_EQ(m->subMeshCount(), 1);
  EXPECT_TRUE(m->triangles().empty());
  EXPECT_EQ(m->bounds(), Bounds());
  EXPECT_GT(m->version, version);
  EXPECT_TRUE(m->SetVertices({{1, 1, 1}})) << "nothing refers to the old vertices";
}

TEST_F(MeshTest, RecalculatedNormalsFaceTheFrontAndAverageSharedCorners) {
  Ref<Mesh> m = Quad();
  m->RecalculateNormals();
  ASSERT_EQ(m->normals().size(), 4u);
  for (const Vector3& n : m->normals()) ExpectNear(n, {0, 0, -1});

  // A corner shared by two perpendicular faces of equal area points between them.
  Ref<Mesh> fold = Mesh::Create("fold");
  fold->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}});
  // The first triangle faces (0,0,-1) and the second (-1,0,0). Vertex 0 lies on both, so the sum
  // (-1,0,-1) scaled to length one gives -0.7071 in x and z. Vertex 2 lies on the first only and
  // keeps its normal.
  fold->SetTriangles({0, 1, 2, 0, 3, 1});
  fold->RecalculateNormals();
  const float h = std::sqrt(0.5f);
  ExpectNear(fold->normals()[0], {-h, 0, -h});
  ExpectNear(fold->normals()[2], {0, 0, -1});
  ExpectNear(fold->normals()[4], {0, 0, 0});  // on no triangle
}

TEST_F(MeshTest, CombiningMergesOrKeepsSubMeshesAndPlacesByMatrix) {
  Ref<Mesh> a = Quad("a");
  a->RecalculateNormals();
  Ref<Mesh> b = Quad("b");
  b->SetSubMeshCount(2);
  // Only this second sub-mesh of b is combined below. It leaves out vertex 0, which shows that a
  // whole vertex list is taken over and not just the vertices in use.
  b->SetTriangles({1, 2, 3}, 1);
  b->RecalculateNormals();
  // The second entry turns its points about the origin first and then moves them by 10; the
  // reverse product would swing the offset round to -10. The last two entries name no mesh and a
  // sub-mesh that a lacks.
  const std::vector<CombineInstance> entries = {
      {a, 0, Matrix4x4::identity()},
      {b, 1, Matrix4x4::Translate({10, 0, 0}) * Matrix4x4::Rotate(Quaternion::Euler(0, 180, 0))},
      {nullptr, 0, Matrix4x4::identity()},
      {a, 3, Matrix4x4::identity()}};
  Ref<Mesh> kept = Mesh::Create("kept");
  CombineMeshes(*kept, entries, false, true);
  EXPECT_EQ(kept->subMeshCount(), 2) << "a missing mesh or sub-mesh adds nothing";
  EXPECT_EQ(kept->vertexCount(), 8);
  // The four vertices of a come first, so b's indices 1, 2, 3 shift by 4.
  EXPECT_EQ(kept->GetTriangles(1), (std::vector<int>{5, 6, 7}));
  // Vertex 6 is b's corner (1,1,0): the half turn about y makes it (-1,1,0), and the move makes it
  // (9,1,0).
  ExpectNear(kept->vertices()[6], {9, 1, 0});
  ExpectNear(kept->normals()[6], {0, 0, 1});  // turned with its entry
  // Corners of b with x 0 stay at 0 under the turn and land at 10, the largest x.
  EXPECT_EQ(kept->bounds().max().x, 10.0f);

  Ref<Mesh> merged = Mesh::Create("merged");
  CombineMeshes(*merged, entries, true, false);
  EXPECT_EQ(merged->subMeshCount(), 1);
  // Merged into one sub-mesh, the lists are joined in entry order with the same shift of 4.
  EXPECT_EQ(merged->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3, 5, 6, 7}));
  ExpectNear(merged->vertices()[6], {1, 1, 0});  // without matrices

  Ref<Mesh> plain = Quad("plain");  // no normals: the result has none
  // The target already holds a mesh of 8 vertices. The count stays 8 because combining replaces
  // the old content and does not append to it.
  CombineMeshes(*merged, {{a, 0, Matrix4x4::identity()}, {plain, 0, Matrix4x4::identity()}}, true, false);
  EXPECT_TRUE(merged->normals().empty());
  EXPECT_EQ(merged->vertexCount(), 8);
}

TEST_F(MeshTest, FilesGiveMeshesAndBadOnesAreRefused) {
  kestrel::testing::TempDir dir;
  dir.Write("meshes/Panel.mesh", R"({
    "vertices": [[0, 0, 0], [0, 2, 0], [2, 2, 0], [2, 0, 0]],
    "normals": [[0, 0, -1], [0, 0, -1], [0, 0, -1], [0, 0, -1]],
    "colors": [[1, 0, 0], [1, 0, 0, 0.5], [0, 1, 0], [0, 0, 1]],
    "subMeshes": [[0, 1, 2], [0, 2, 3]],
    "indexFormat": 32})");
  // The single vertex would give an empty box at the origin, so the expected box can only come
  // from the file.
  dir.Write("meshes/Boxed.mesh", R"({"vertices": [[0, 0, 0]], "bounds": {"center": [1, 1, 1], "size": [4, 4, 4]}})");
  Resources::SetRoot(dir.path());
  Ref<Mesh> panel = Resources::Load<Mesh>("meshes/Panel");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->name(), "Panel");
  EXPECT_EQ(panel->subMeshCount(), 2);
  EXPECT_EQ(panel->GetTriangles(1), (std::vector<int>{0, 2, 3}));
  // A colour with three numbers gets alpha 1, while the second one brings its own 0.5.
  EXPECT_EQ(panel->colors()[1].a, 0.5f);
  EXPECT_EQ(panel->colors()[0].a, 1.0f);
  // The four vertices would fit 16 bits; the format is taken from the file, not chosen by size.
  EXPECT_EQ(panel->indexFormat(), IndexFormat::UInt32);
  EXPECT_EQ(panel->bounds(), Bounds({1, 1, 0}, {2, 2, 0})) << "recalculated";
  Ref<Mesh> boxed = Resources::Load<Mesh>("meshes/Boxed");
  EXPECT_EQ(boxed->bounds(), Bounds({1, 1, 1}, {4, 4, 4})) << "as given";
  // A mesh a filter shows is in use; the other one is freed.
  GameObject::Create("shown")->AddComponent<MeshFilter>()->sharedMesh = panel;
  // The local handle boxed does not count as a use: its mesh is freed and the handle turns false.
  // Only the component's reference keeps panel alive.
  Resources::UnloadUnusedAssets();
  EXPECT_TRUE(panel);
  EXPECT_FALSE(boxed);
  Resources::UnloadAll();

  // The cases cover wrong shapes, wrong counts, bad indices and text that ends early. 4294967296
  // is 2 to the power 32, which would become a harmless looking 0 if it were cut to 32 bits before
  // the check.
  const char* bad[] = {
      "[]",
      "{\"vertices\": [[0, 0]]}",
      "{\"vertices\": [[0, 0, 0]], \"normals\": [[0, 0, 1], [0, 0, 1]]}",
      "{\"vertices\": [[0, 0, 0]], \"subMeshes\": [[0, 0, 1]]}",
      "{\"vertices\": [[0, 0, 0]], \"subMeshes\": [[0, 0]]}",
      "{\"subMeshes\": [[0.5]]}",
      "{\"subMeshes\": [[4294967296]]}",
      "{\"indexFormat\": 8}",
      "{\"colors\": [[1, 0]]}",
      "{\"bounds\": {\"center\": [0, 0, 0]}}",
      "{\"vertices\": [[0, 0, 0]",
  };
  for (const char* text : bad) {
    kestrel::testing::LogCapture log;
    EXPECT_FALSE(Mesh::Parse(text, "bad")) << text;
    // The error has to carry the name given to Parse, so that a log line leads back to its mesh.
    EXPECT_GE(log.Count(LogType::Error, "bad"), 1u) << text << log.Dump();
  }
}

TEST_F(MeshTest, RenderersGiveWorldBoundsOfTheirMeshOrLocalBox) {
  Ref<GameObject> go = GameObject::Create("wall");
  go->AddComponent<MeshFilter>()->sharedMesh = Quad();
  Ref<MeshRenderer> r = go->AddComponent<MeshRenderer>();
  go->transform()->SetPosition({10, 0, 0});
  go->transform()->SetLocalScale({2, 2, 2});
  // The local centre (0.5, 0.5, 0) is doubled by the scale and moved by 10 in x, giving (11, 1,
  // 0); the size doubles too.
  EXPECT_EQ(r->bounds(), Bounds({11, 1, 0}, {2, 2, 0}));
  go->GetComponent<MeshFilter>()->sharedMesh = nullptr;
  EXPECT_EQ(r->bounds(), Bounds({10, 0, 0}, {0, 0, 0})) << "no mesh: an empty box at the position";

  Ref<SkinnedMeshRenderer> skin = GameObject::Create("body")->AddComponent<SkinnedMeshRenderer>();
  skin->SetLocalAABB(Bounds({1, 0, 0}, {2, 4, 6}));
  // A quarter turn about y takes the centre (1,0,0) to (0,0,-1) and swaps the box's x and z sizes,
  // so (2,4,6) becomes (6,4,2).
  skin->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  const Bounds world = skin->bounds();
  ExpectNear(world.center, {0, 0, -1});
  ExpectNear(world.size(), {6, 4, 2});
}

TEST_F(MeshTest, DetailGroupClonesHoldTheirOwnRenderers) {
  Ref<GameObject> root = GameObject::Create("prop");
  Ref<GameObject> fine = GameObject::Create("prop_LOD0");
  fine->transform()->SetParent(root->transform());
  Ref<LODGroup> group = root->AddComponent<LODGroup>();
  Ref<Renderer> outside = GameObject::Create("outside")->AddComponent<MeshRenderer>();
  // One level refers to a renderer below root and the other to one outside it, the two cases a
  // clone has to treat differently.
  group->SetLODs({{0.5f, {fine->AddComponent<SkinnedMeshRenderer>()}}, {0.1f, {outside}}});
  Ref<GameObject> clone = Object::Instantiate(root);
  const std::vector<LOD> lods = clone->GetComponent<LODGroup>()->GetLODs();
  ASSERT_EQ(lods.size(), 2u);
  // The reference inside the tree now points at the copied child, so the clone does not switch the
  // original's renderers.
  EXPECT_EQ(lods[0].renderers.at(0)->gameObject()->transform()->parent(), clone->transform());
  EXPECT_EQ(lods[1].renderers.at(0), outside) << "a renderer outside the tree stays";
}

}  // namespace
}  // namespace kestrel::engine::testing

namespace kestrel::engine::testing {
namespace {

TEST_F(MeshTest, PrimitivesAreUnitShapesFacingOutwardWithTheirCollider) {
  struct Case {
    PrimitiveType type;
    const char* name;
  };
  for (const Case& c : {Case{PrimitiveType::Sphere, "Sphere"}, Case{PrimitiveType::Cube, "Cube"}}) {
    Ref<GameObject> go = GameObject::CreatePrimitive(c.type);
    EXPECT_EQ(go->name(), c.name);
    Ref<Mesh> mesh = go->GetComponent<MeshFilter>()->sharedMesh;
    ASSERT_TRUE(mesh) << c.name;
    ExpectNear(mesh->bounds().size(), {1, 1, 1});
    const std::vector<Vector3>& v = mesh->vertices();
    const std::vector<int> t = mesh->GetTriangles(0);
    ASSERT_FALSE(t.empty());
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      const Vector3 a = v[t[i]], b = v[t[i + 1]], d = v[t[i + 2]];
      // The winding gives the face direction. Both shapes are convex and centred on the origin, so
      // the vector to a triangle's centre points outward, and a positive dot product means the
      // face does as well.
      const Vector3 normal = Vector3::Cross(b - a, d - a);
      // Triangles with coinciding corners have a cross product near zero and no direction to test.
      if (normal.sqrMagnitude() < 1e-12f) continue;  // the sphere's poles
      EXPECT_GT(Vector3::Dot(normal, (a + b + d) / 3), 0) << c.name << " triangle " << i / 3;
    }
    EXPECT_EQ(go->GetComponent<MeshRenderer>()->sharedMaterials().size(), 1u);
  }
  // The collider has to match the drawn shape: a sphere of bounds size 1 has radius 0.5.
  EXPECT_FLOAT_EQ(GameObject::CreatePrimitive(PrimitiveType::Sphere)->GetComponent<SphereCollider>()->radius(), 0.5f);
  EXPECT_EQ(GameObject::CreatePrimitive(PrimitiveType::Cube)->GetComponent<BoxCollider>()->size(), Vector3(1, 1, 1));
}

}  // namespace
}  // namespace kestrel::engine::testing
