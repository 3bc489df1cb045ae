// Wall assets read from files: the flat job data built on load, its face
// starts and totals, dispose and rebuild, and assets the jobs may not read.

#include <gtest/gtest.h>

#include <string>

#include "engine/EngineFixture.h"
#include "engine/Resources.h"
#include "render/walls/WallAsset.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::render {
namespace {

class WallAssetTest : public engine::testing::EngineTest {
 protected:
  WallAssetTest() : previous_(engine::Resources::Root()) {
    WallAsset::Register();
    engine::Resources::SetRoot(dir_.path());
  }
  ~WallAssetTest() override {
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previous_);
  }
  WallAsset* Load(const std::string& name, const std::string& fields) {
    dir_.Write("walls/" + name + ".asset",
               R"({"kind": "settings", "type": "WallAsset", "name": ")" + name + R"(", "fields": {)" + fields + "}}");
    return engine::Resources::Load<WallAsset>("walls/" + name).get();
  }
  kestrel::testing::TempDir dir_;
  std::string previous_;
};

const char* kFace = R"({"PointA": 0, "Neighbour": 1, "PointB": 1, "Triangles": [0, 1, 2]})";

TEST_F(WallAssetTest, BlocksOfTwoNoneAndThreeFacesGiveStartsZeroTwoTwo) {
  const std::string f = kFace;
  WallAsset* wall = Load("three", R"("Blocks": [{"Faces": [)" + f + "," + f + R"(], "Triangles": [0, 1, 2], "CenterX": 1, "Radius": 0.5},
      {"Faces": [], "Triangles": [], "ExtraTriangles": [3, 4, 5]},
      {"Faces": [)" + f + "," + f + "," + f + R"(], "Triangles": [0, 1, 2, 2, 3, 0]}],
      "Points": [[0, 0], [1, 0]], "DepthSpacing": 0.4, "Thickness": 0.3, "SparePair": [7, 8], "VertexCount": 6)");
  ASSERT_NE(wall, nullptr);
  const WallAssetJob& j = wall->GetJobData();
  ASSERT_TRUE(j.IsCreated()) << "built when loaded";
  EXPECT_EQ(j.blockCount, 3);
  EXPECT_EQ(j.faceCount, 5);
  EXPECT_EQ(j.faces.Length(), 5);
  EXPECT_EQ(j.blocks[0].faceStart, 0);
  EXPECT_EQ(j.blocks[1].faceStart, 2);
  EXPECT_EQ(j.blocks[2].faceStart, 2);
  EXPECT_EQ(j.blocks[2].faceCount, 3);
  EXPECT_FLOAT_EQ(j.blocks[0].centerX, 1);
  EXPECT_EQ(j.faceTriangleTotal, 15);
  EXPECT_EQ(j.blockTriangleTotal, 9);
  EXPECT_EQ(j.extraTriangleTotal, 3) << "only the block with extra triangles";
  EXPECT_EQ(j.faces[4].neighbour, 1);
  EXPECT_FLOAT_EQ(j.depthStep, 0.2f);
  EXPECT_FLOAT_EQ(j.depthOffset, 0.15f);
  EXPECT_EQ(j.sparePair, engine::Vector2(7, 8));
  EXPECT_EQ(j.points.Length(), 2);

  WallAssetJob copy = j;
  const int live = engine::NativeAllocations::LivePersistent();
  wall->OnDisable();
  EXPECT_EQ(engine::NativeAllocations::LivePersistent(), live - 3) << "no persistent allocation left of the three";
  EXPECT_FALSE(wall->GetJobData().IsCreated());
  EXPECT_FALSE(copy.blocks.IsCreated()) << "the arrays are freed for every copy";
  EXPECT_FALSE(copy.points.IsCreated());
  wall->OnEnable();
  EXPECT_TRUE(wall->GetJobData().IsCreated()) << "enabled again: rebuilt";
}

TEST_F(WallAssetTest, AnAssetWithAnIndexOutsideItsArraysGetsNoJobData) {
  const std::string good = R"("Points": [[0, 0], [1, 0]], "VertexCount": 3)";
  struct Case {
    const char* name;
    std::string blocks;
  };
  const Case cases[] = {
      {"point", R"([{"Faces": [{"PointA": 0, "PointB": 2, "Triangles": []}], "Triangles": []}])"},
      {"negative_point", R"([{"Faces": [{"PointA": -1, "PointB": 0, "Triangles": []}], "Triangles": []}])"},
      {"neighbour", R"([{"Faces": [{"PointA": 0, "PointB": 1, "Neighbour": 1, "Triangles": []}], "Triangles": []}])"},
      {"face_triangle", R"([{"Faces": [{"PointA": 0, "PointB": 1, "Triangles": [0, 1, 3]}], "Triangles": []}])"},
      {"block_triangle", R"([{"Faces": [], "Triangles": [0, 1, 3]}])"},
      {"extra_triangle", R"([{"Faces": [], "Triangles": [], "ExtraTriangles": [-1, 0, 1]}])"},
      {"no_faces", R"([{"Triangles": []}])"},
      {"no_face_triangles", R"([{"Faces": [{"PointA": 0, "PointB": 1}], "Triangles": []}])"},
  };
  for (const Case& c : cases) {
    kestrel::testing::LogCapture log;
    WallAsset* wall = Load(c.name, R"("Blocks": )" + c.blocks + ", " + good);
    ASSERT_NE(wall, nullptr) << c.name;
    EXPECT_FALSE(wall->GetJobData().IsCreated()) << c.name;
    EXPECT_EQ(log.Count(engine::LogType::Error, "no job data"), 1u) << c.name << log.Dump();
  }
  EXPECT_TRUE(Load("fine", R"("Blocks": [{"Faces": [], "Triangles": [0, 1, 2]}], )" + good)->GetJobData().IsCreated());
}

TEST_F(WallAssetTest, ItsMeshesAndBoundsAreReadAndOutliveUnusedAssetUnloads) {
  dir_.Write("walls/plane.mesh", R"({"vertices": [[0, 0, 0], [0, 1, 0], [1, 1, 0]], "subMeshes": [[0, 1, 2]]})");
  const std::string meshes = R"("CopySource": "walls/plane", "BaseMesh": "walls/plane",
      "Bounds": {"Center": [0, 0.5, 0], "Size": [2, 1, 0.2]}, "Points": [[0, 0], [1, 0]])";
  WallAsset* wall = Load("meshes", meshes + R"(, "Blocks": [{"Faces": [], "Triangles": [0, 1, 2]}])");
  ASSERT_NE(wall, nullptr);
  ASSERT_TRUE(wall->copySource);
  EXPECT_EQ(wall->copySource, wall->baseMesh);
  EXPECT_EQ(wall->bounds.size().x, 2.0f);
  EXPECT_EQ(wall->bounds.center.y, 0.5f);
  EXPECT_TRUE(wall->GetJobData().IsCreated());
  engine::Resources::UnloadUnusedAssets();
  EXPECT_TRUE(wall->copySource);
  EXPECT_TRUE(wall->baseMesh);

  // The copy source's vertices bound the triangle lists.
  kestrel::testing::LogCapture log;
  WallAsset* past = Load("past", meshes + R"(, "Blocks": [{"Faces": [], "Triangles": [0, 1, 3]}])");
  ASSERT_NE(past, nullptr);
  EXPECT_FALSE(past->GetJobData().IsCreated());
  EXPECT_EQ(log.Count(engine::LogType::Error, "outside the mesh"), 1u) << log.Dump();
}

TEST_F(WallAssetTest, AMeshPathThatLoadsNothingOrBadBoundsAreLoggedAndLeaveTheFieldEmpty) {
  kestrel::testing::LogCapture log;
  WallAsset* missing = Load("missing", R"("CopySource": "walls/none")");
  ASSERT_NE(missing, nullptr);
  EXPECT_FALSE(missing->copySource);
  EXPECT_EQ(log.Count(engine::LogType::Error, "CopySource"), 1u) << log.Dump();
  WallAsset* bounds = Load("bounds", R"("Bounds": {"Center": [0, 1, 0]})");
  ASSERT_NE(bounds, nullptr);
  EXPECT_EQ(bounds->bounds.center.y, 0.0f);
  EXPECT_EQ(log.Count(engine::LogType::Error, "Bounds"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::render
