// Collider outlines and range spheres as recorded by the gizmo sink, and the
// placement value read through a physics object's first buff.
#include <gtest/gtest.h>

#include "config/ConfigTables.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "config/tables/scene_object_tables.gen.h"
#include "engine/DebugDraw.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "render/scene/ColliderGizmos.h"

namespace kestrel::render {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Gizmos;
using engine::GizmoShape;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

// Gizmo shapes and config tables are global, so the recorded list is cleared on both sides of a
// test and the tables are detached afterwards. Shapes returns the live list rather than a copy: it
// grows with further draws and empties on Clear.
class ColliderGizmosTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::DebugDraw::Clear(); }
  void TearDown() override {
    engine::DebugDraw::Clear();
    config::ConfigTables::SetBuffTable(nullptr);
    config::ConfigTables::SetConfigTable68(nullptr);
  }
  static const std::vector<GizmoShape>& Shapes() { return engine::DebugDraw::GizmoShapes(); }
  // The x value marks the mesh: all three vertices share it, so a recorded shape can be traced
  // back to the triangle it came from.
  static Ref<engine::Mesh> Triangle(float x) {
    Ref<engine::Mesh> mesh = engine::Mesh::Create();
    mesh->SetVertices({Vector3(x, 0, 0), Vector3(x, 1, 0), Vector3(x, 0, 1)});
    mesh->SetTriangles({0, 1, 2}, 0);
    return mesh;
  }
};

// Centre and size are recorded in the collider's local space, and position and rotation reach the
// shape through the matrix alone. A capsule adds no shape, which leaves two shapes for three
// calls.
TEST_F(ColliderGizmosTest, ShapesAreDrawnUnderTheColliderMatrixWhichIsThenRestored) {
  Ref<GameObject> go = GameObject::Create("Collider");
  go->transform()->SetPosition(Vector3(1, 2, 3));
  go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  auto box = go->AddComponent<engine::BoxCollider>();
  box->SetCenter(Vector3(0, 0.5f, 0));
  box->SetSize(Vector3(2, 1, 3));
  auto sphere = go->AddComponent<engine::SphereCollider>();
  sphere->SetCenter(Vector3(0, 1, 0));
  sphere->SetRadius(0.75f);
  auto capsule = go->AddComponent<engine::CapsuleCollider>();

  // A translation that matches neither identity nor the object's own matrix, so the check after
  // the draws can tell a real restore from a reset.
  const Matrix4x4 before = Matrix4x4::Translate(Vector3(7, 7, 7));
  Gizmos::SetMatrix(before);
  ColliderGizmos::DrawAtTransform(*box);
  ColliderGizmos::DrawAtTransform(*sphere);
  ColliderGizmos::DrawAtTransform(*capsule);  // not drawn
  EXPECT_EQ(Gizmos::matrix(), before);

  ASSERT_EQ(Shapes().size(), 2u);
  EXPECT_EQ(Shapes()[0].kind, GizmoShape::Kind::WireCube);
  EXPECT_EQ(Shapes()[0].matrix, go->transform()->localToWorldMatrix());
  EXPECT_EQ(Shapes()[0].center, Vector3(0, 0.5f, 0));
  EXPECT_EQ(Shapes()[0].size, Vector3(2, 1, 3));
  EXPECT_EQ(Shapes()[1].kind, GizmoShape::Kind::WireSphere);
  EXPECT_EQ(Shapes()[1].center, Vector3(0, 1, 0));
  EXPECT_FLOAT_EQ(Shapes()[1].radius, 0.75f);
}

// Consecutive mesh draws must not accumulate geometry. The second shape has exactly three
// vertices, all at x = 5, so nothing of the first triangle at x = 1 is carried into it.
TEST_F(ColliderGizmosTest, AMeshColliderDrawnTwiceShowsOnlyTheSecondMesh) {
  Ref<GameObject> go = GameObject::Create("Mesh");
  auto a = go->AddComponent<engine::MeshCollider>();
  a->SetSharedMesh(Triangle(1));
  auto b = GameObject::Create("Mesh2")->AddComponent<engine::MeshCollider>();
  b->SetSharedMesh(Triangle(5));
  auto empty = GameObject::Create("Empty")->AddComponent<engine::MeshCollider>();

  // Unlike DrawAtTransform, Draw takes the matrix from the caller, so the objects' own transforms
  // play no part here.
  ColliderGizmos::Draw(*a, Matrix4x4::identity());
  ColliderGizmos::Draw(*b, Matrix4x4::Translate(Vector3(0, 2, 0)));
  ColliderGizmos::Draw(*empty, Matrix4x4::identity());  // no mesh: nothing
  ASSERT_EQ(Shapes().size(), 2u);
  EXPECT_EQ(Shapes()[1].kind, GizmoShape::Kind::WireMesh);
  EXPECT_EQ(Shapes()[1].matrix, Matrix4x4::Translate(Vector3(0, 2, 0)));
  ASSERT_EQ(Shapes()[1].vertices.size(), 3u);
  for (const Vector3& v : Shapes()[1].vertices) EXPECT_EQ(v.x, 5.0f);
  EXPECT_EQ(Shapes()[1].triangles, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Gizmos::matrix(), Matrix4x4::identity());
}

// The drawn indices are 0, 2, 5 and so on. Six radii 1 to 6 give 1, 3 and 6; two radii give just
// the first, because index 2 does not exist; an empty list draws nothing.
TEST_F(ColliderGizmosTest, ARangeRowDrawsElementZeroThenEveryThirdFromTwo) {
  struct Case {
    std::vector<float> radii;
    std::vector<float> drawn;
  };
  const Case cases[] = {{{}, {}}, {{1, 2}, {1}}, {{1, 2, 3}, {1, 3}}, {{1, 2, 3, 4, 5, 6}, {1, 3, 6}}};
  for (const Case& c : cases) {
    // Shapes accumulate across draws, so without this a case would also see the spheres of the
    // cases before it.
    engine::DebugDraw::Clear();
    config::ConfigRow68 row;
    row.SetZoneId(10);
    row.SetShapeKind(1);
    row.SetRadii(config::FloatArray(c.radii));
    auto table = std::make_shared<config::ConfigTable68>();
    table->SetRows({row});
    config::ConfigTables::SetConfigTable68(table);
    PhysicsObjectRowUtil::DrawRangeSpheres(10, Vector3(1, 0, 0), Color::red());
    std::vector<float> drawn;
    for (const GizmoShape& s : Shapes()) {
      EXPECT_EQ(s.kind, GizmoShape::Kind::Sphere);
      EXPECT_EQ(s.center, Vector3(1, 0, 0));
      drawn.push_back(s.radius);
    }
    EXPECT_EQ(drawn, c.drawn) << c.radii.size() << " radii";
  }
  engine::DebugDraw::Clear();
  // A table without rows differs from a missing table: the lookup for zone 10 runs and finds
  // nothing.
  config::ConfigTables::SetConfigTable68(std::make_shared<config::ConfigTable68>());
  PhysicsObjectRowUtil::DrawRangeSpheres(10, Vector3(), Color::red());  // no row
  EXPECT_TRUE(Shapes().empty());
}

TEST_F(ColliderGizmosTest, RangeSpheresDrawInTheGivenColourOnlyForShapeKindOne) {
  std::vector<config::ConfigRow68> rows(2);
  rows[0].SetZoneId(10);
  rows[0].SetShapeKind(1);
  // Indices 0 and 2 are drawn, giving radii 4 and 8; the zero sits at index 1, which the pattern
  // skips.
  rows[0].SetRadii({4, 0, 8});
  rows[1].SetZoneId(11);
  rows[1].SetShapeKind(2);
  rows[1].SetRadii({4});
  auto table = std::make_shared<config::ConfigTable68>();
  table->SetRows(std::move(rows));
  config::ConfigTables::SetConfigTable68(table);

  const Color saved(0.1f, 0.2f, 0.3f, 1);
  // The draw colour is global too. A value other than the red passed in shows that the call puts
  // the caller's colour back.
  Gizmos::SetColor(saved);
  PhysicsObjectRowUtil::DrawRangeSpheres(10, Vector3(0, 1, 0), Color::red());
  PhysicsObjectRowUtil::DrawRangeSpheres(11, Vector3(), Color::red());
  // Zone 12 has no row at all and zone 11 has shape kind 2, so both calls add nothing and the two
  // shapes below belong to zone 10.
  PhysicsObjectRowUtil::DrawRangeSpheres(12, Vector3(), Color::red());
  ASSERT_EQ(Shapes().size(), 2u);
  for (const GizmoShape& s : Shapes()) EXPECT_EQ(s.color, Color::red());
  EXPECT_FLOAT_EQ(Shapes()[1].radius, 8);
  EXPECT_EQ(Gizmos::color(), saved);
}

// Only the first id counts, with no search through the rest. Ids 7, 9 give 42 from the row of buff
// 7; ids 9, 7 give 0 because 9 has no row, although 7 would have one. An empty list also gives 0.
TEST_F(ColliderGizmosTest, PlacementValueComesFromTheFirstBuffRow) {
  config::BuffRow buff;
  buff.SetId(7);
  buff.SetColumn9(42);
  auto buffs = std::make_shared<config::BuffTable>();
  buffs->SetRows({buff});
  config::ConfigTables::SetBuffTable(buffs);
  struct Case {
    std::vector<int32_t> ids;
    int value;
  };
  const Case cases[] = {{{7, 9}, 42}, {{9, 7}, 0}, {{}, 0}};
  for (const Case& c : cases) {
    config::PhysicsObjectRow row;
    row.SetBuffIds(config::IntArray(c.ids));
    EXPECT_EQ(PhysicsObjectRowUtil::GetPlacementValue(row), c.value);
  }
  // Detaching the table checks the remaining way to 0: the row names a buff that existed a moment
  // ago, but there is nothing to look it up in.
  config::ConfigTables::SetBuffTable(nullptr);
  config::PhysicsObjectRow row;
  row.SetBuffIds({7});
  EXPECT_EQ(PhysicsObjectRowUtil::GetPlacementValue(row), 0);  // no buff table
}

}  // namespace
}  // namespace kestrel::render
