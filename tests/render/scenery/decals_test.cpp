// Decals: the per-material ring and its replacement order, the atlas cells,
// removal, and what the drawer and the baker put into a command buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ShaderArrays.h"
#include "engine/SystemInfo.h"
#include "engine/Transform.h"
#include "render/culling/VisibilityProbe.h"
#include "render/quality/QualityManager.h"
#include "render/scenery/Decals.h"

namespace kestrel::util::testing {
namespace {

using engine::Ref;
using engine::Vector3;
using Kind = engine::CommandBuffer::Kind;

// Places decals through a manager and checks its per-material rings, the instanced or per-decal
// draws recorded by the drawer, and the meshes combined by the baker. Build sets up the manager,
// Place adds entries and marks the set as changed, and the next Frame() lets the drawer rebuild
// its buffer from them. The detail level, draw mode, changed flag, instancing support and quality
// option are global, so the fixtures' destructors put them back. Materials made here carry the
// atlas cell size as fractions in the first two colour components.
Ref<engine::Material> AtlasMaterial(const std::string& name, float cellW, float cellH) {
  Ref<engine::Material> m = engine::Material::Create(engine::Ref<engine::Shader>());
  m->SetName(name);
  m->enableInstancing = true;
  m->SetColor(DecalManager::kAtlasCellProperty, engine::Color{cellW, cellH, 0, 0});
  return m;
}

// Pooled (detail level 4) or instantiating (level 3) decals.
class DecalTest : public engine::testing::EngineTest, public ::testing::WithParamInterface<int> {
 protected:
  void Build(std::vector<int> capacities, int level = 4) {
    // Only the first Build saves the level. A test may build again after its own level change, and
    // saving then would keep the test's value instead of the original.
    if (!built) savedLevel = render::VisibilityProbe::Level;
    built = true;
    // The level is set before the manager exists because it decides between pooling, at 4 and
    // above, and instantiating.
    render::VisibilityProbe::Level = level;
    prefab = engine::GameObject::Create("DecalPrefab");
    prefab->transform()->SetLocalScale({2, 2, 2});
    prefab->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::Create("Quad");
    // Three vertices per decal mesh make the baker's combined counts easy to predict: two decals
    // give 6.
    prefab->GetComponent<engine::MeshFilter>()->sharedMesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    prefab->AddComponent<engine::MeshRenderer>();
    root = engine::GameObject::Create("Decals");
    manager = root->AddComponent<DecalManager>();
    manager->prefabs = {prefab};
    for (size_t i = 0; i < capacities.size(); ++i)
      manager->materials.push_back(AtlasMaterial("Decal" + std::to_string(i), 0.25f, 0.25f));
    manager->capacities = capacities;
    manager->quadMesh = engine::Mesh::Create("DecalQuad");
    // The manager's lists are filled by now, and this frame lets it set itself up from them.
    // Clearing the flag afterwards means a later change comes from the test's own placements.
    Frame();
    DecalManager::decalsDirty = false;
  }
  ~DecalTest() override {
    render::VisibilityProbe::Level = savedLevel;
    DecalManager::drawMode = 2;
    DecalManager::decalsDirty = false;
    engine::SystemInfo::SetSupportsInstancing(true);
    // Tests that destroy the root themselves also null the reference, so this skips it.
    if (root) engine::Object::DestroyImmediate(root.get());
    if (prefab) engine::Object::DestroyImmediate(prefab.get());
  }
  // The frame number picks a distinct cell of the 4 x 4 atlas, so it names the decal.
  void Place(int material, int frame) { manager->PlaceDecal(material, 0, frame, {1, 2, 3}, 1.5f, Vector3::up(), 10); }
  // Recovers frame numbers from the stored cell offsets as column + 4 * row. Frame 6 is stored as
  // z = 0.5 and w = 0.25, giving column 2 and row 1, so 2 + 4 = 6. Adding 0.5 rounds before the
  // cast. Frames above 15 wrap in a 4 x 4 atlas and cannot be told apart.
  std::vector<int> Frames(int material) {
    std::vector<int> out;
    for (const DecalEntry& e : manager->entries(material))
      out.push_back(static_cast<int>(e.atlas.z * 4 + 0.5f) + 4 * static_cast<int>(e.atlas.w * 4 + 0.5f));
    return out;
  }

  int savedLevel = 4;
  bool built = false;
  Ref<engine::GameObject> prefab, root;
  Ref<DecalManager> manager;
};

TEST_P(DecalTest, EachMaterialReplacesItsOldestWithItsOwnCursor) {
  Build({3, 5}, GetParam());
  EXPECT_EQ(manager->pooled(), GetParam() >= 4);
  for (int f = 1; f <= 3; ++f) Place(0, f);
  for (int f = 1; f <= 5; ++f) Place(1, f);
  // These references are taken before any replacement, so they can show later whether the old
  // objects were reused or destroyed.
  std::vector<Ref<engine::GameObject>> first;
  for (const DecalEntry& e : manager->entries(0)) first.push_back(e.object);
  EXPECT_NE(first[0], first[1]) << "each live decal has its own object";
  EXPECT_NE(first[1], first[2]);

  for (int f = 4; f <= 6; ++f) Place(0, f);
  EXPECT_EQ(Frames(0), (std::vector<int>{4, 5, 6})) << "placements 4, 5, 6 replace entries 0, 1, 2";
  EXPECT_EQ(manager->cursor(0), 0);
  // Material 1 is exactly full at five entries, so its sixth placement overwrites entry 0 and
  // moves the cursor to 1. Material 0's six placements had no effect on it.
  Place(1, 6);
  EXPECT_EQ(Frames(1), (std::vector<int>{6, 2, 3, 4, 5})) << "the other material's cursor still starts at 0";
  EXPECT_EQ(manager->cursor(1), 1);

  if (manager->pooled()) {
    EXPECT_EQ(manager->entries(0)[0].object, first[0]) << "a replacement reuses the replaced decal's pool object";
    EXPECT_EQ(manager->pool(0).size(), 3u);
  } else {
    EXPECT_FALSE(first[0]) << "the replaced copy is destroyed at once";
  }
  // The placement scale of 1.5 on the prefab's 2 gives 3, and the decal's forward axis follows the
  // up normal passed in.
  Ref<engine::Transform> t = manager->entries(0)[0].object->transform();
  EXPECT_FLOAT_EQ(t->position().y, 2.0f);
  EXPECT_FLOAT_EQ(t->localScale().x, 3.0f) << "the prefab's scale times the placement's";
  EXPECT_NEAR(t->forward().y, 1.0f, 1e-4f);
  EXPECT_EQ(t->gameObject()->tag(), DecalManager::kDecalTag);
  EXPECT_TRUE(DecalManager::decalsDirty);
}

TEST_P(DecalTest, RemovalAndClearingRetireTheObjects) {
  Build({4}, GetParam());
  for (int f = 0; f < 3; ++f) Place(0, f);
  // The entry is copied because removal closes the gap in the list: a reference to index 1 would
  // then show the decal of frame 2. The copy also keeps the object handle for the checks below.
  const DecalEntry gone = manager->entries(0)[1];
  manager->RemoveDecal(0, gone);
  manager->RemoveDecal(5, gone);  // no such material: ignored
  EXPECT_EQ(Frames(0), (std::vector<int>{0, 2}));
  // A pooled object is moved to the parking position and stays alive for reuse, while an
  // instantiated copy is destroyed.
  if (manager->pooled()) EXPECT_FLOAT_EQ(gone.object->transform()->position().y, DecalManager::kParking.y);
  else EXPECT_FALSE(gone.object);
  Place(0, 7);
  EXPECT_NE(manager->entries(0)[2].object, manager->entries(0)[0].object) << "a free pool object, not a live one";
  EXPECT_NE(manager->entries(0)[2].object, manager->entries(0)[1].object);
  const DecalEntry kept = manager->entries(0)[0];
  manager->ClearMaterial(0);
  EXPECT_TRUE(manager->entries(0).empty());
  // Clearing follows the same split: the object survives only when it belongs to a pool.
  EXPECT_EQ(static_cast<bool>(kept.object), manager->pooled());
}

// Each parameterized test runs at level 4, which pools, and at level 3, which instantiates.
INSTANTIATE_TEST_SUITE_P(PooledAndInstantiated, DecalTest, ::testing::Values(4, 3));

TEST(DecalAtlasTest, FrameSelectsTheCell) {
  // In the expected cell, x and y are the cell size and z and w its offset. A width of 0.25 and a
  // height of 1 give four columns and one row, so frame 5 wraps to column 1, at offset 0.25.
  struct Case {
    float w, h;
    int frame;
    engine::Vector4 cell;
  } cases[] = {
      {0.5f, 0.5f, 7, {0.5f, 0.5f, 0.5f, 0.5f}},  // 7 mod 4 = 3: column 1, row 1
      {0.5f, 0.5f, 2, {0.5f, 0.5f, 0.0f, 0.5f}},
      {0.25f, 1.0f, 5, {0.25f, 1.0f, 0.25f, 0.0f}},
      {0.0f, 0.5f, 3, {0.0f, 0.5f, 0.0f, 0.0f}},  // no columns: cell 0
  };
  for (const Case& c : cases) {
    Ref<engine::Material> m = AtlasMaterial("Atlas", c.w, c.h);
    engine::Vector4 v = DecalManager::AtlasCell(m.get(), c.frame);
    EXPECT_FLOAT_EQ(v.x, c.cell.x) << c.frame;
    EXPECT_FLOAT_EQ(v.y, c.cell.y) << c.frame;
    EXPECT_FLOAT_EQ(v.z, c.cell.z) << c.frame;
    EXPECT_FLOAT_EQ(v.w, c.cell.w) << c.frame;
  }
}

// Adds a camera and a drawer to the decal set-up. The drawer sits on the manager's root, so
// destroying the root removes both.
class DecalDrawerTest : public DecalTest {
 protected:
  void Draw(std::vector<int> capacities, int placed, int level = 4) {
    Build(capacities, level);
    cameraObject = engine::GameObject::Create("Camera");
    camera = cameraObject->AddComponent<engine::Camera>();
    drawer = root->AddComponent<DecalDrawer>();
    drawer->mainCamera = camera;
    drawer->battleCamera = camera;
    // Init comes after both cameras are assigned, so the drawer has them when it sets itself up.
    drawer->Init();
    for (int i = 0; i < placed; ++i) Place(0, i);
    // The drawer redraws only from quality 3 up. Nothing is recorded yet: the first draw comes
    // with the next Frame().
    render::QualityManager::GetInstance().SetQualityOption(3);
  }
  ~DecalDrawerTest() override {
    render::QualityManager::GetInstance().SetQualityOption(1);
    if (cameraObject) engine::Object::DestroyImmediate(cameraObject.get());
  }
  // Lists the instance count of each instanced call in recording order, so the tests can check how
  // a set was split.
  std::vector<int> InstancedCounts() {
    std::vector<int> out;
    for (const auto& c : drawer->buffer()->commands())
      if (c.kind == Kind::kDrawMeshInstanced) out.push_back(c.count);
    return out;
  }
  Ref<engine::GameObject> cameraObject;
  Ref<engine::Camera> camera;
  Ref<DecalDrawer> drawer;
};

TEST_F(DecalDrawerTest, HundredDecalsAreOneInstancedCall) {
  Draw({100}, 100);
  Frame();
  EXPECT_EQ(InstancedCounts(), (std::vector<int>{100}));
  const auto& cmd = drawer->buffer()->commands()[0];
  EXPECT_EQ(cmd.mesh, manager->quadMesh);
  EXPECT_EQ(cmd.material, manager->materials[0]);
  ASSERT_EQ(cmd.vectors.size(), 100u);
  EXPECT_FLOAT_EQ(cmd.vectors[5].z, 0.25f) << "frame 5's cell: column 1";
  const auto blockAtlas = engine::ShaderArrays::GetVectorArray(manager->block(0), DecalManager::kAtlasRectProperty);
  ASSERT_EQ(blockAtlas.size(), 100u) << "the material's block holds every instance's cell";
  EXPECT_FLOAT_EQ(blockAtlas[5].z, 0.25f);
  EXPECT_FLOAT_EQ(blockAtlas[6].z, 0.5f);
  EXPECT_FALSE(DecalManager::decalsDirty);
  // The buffer keeps its commands while the set is unchanged. Appending on every frame would show
  // two calls here.
  Frame();
  EXPECT_EQ(InstancedCounts().size(), 1u) << "no redraw while the set is unchanged";
}

TEST_F(DecalDrawerTest, LargeCapacitiesDrawInCallsOfAtMostTheLimit) {
  for (int level : {4, 3}) {
    Draw({250}, 250, level);
    Frame();
    EXPECT_EQ(InstancedCounts(), (std::vector<int>{100, 100, 50})) << level;
    const auto& last = drawer->buffer()->commands()[2];
    // The third call starts at entry 200, so its instance 49 is entry 249, the last decal.
    Ref<engine::GameObject> lastDecal = manager->entries(0)[249].object;
    EXPECT_FLOAT_EQ(last.matrices[49].m03, lastDecal->transform()->localToWorldMatrix().m03);
    // The next pass assigns new objects to these fields, and the destructors only see the last
    // ones, so this pass has to clean up its own.
    engine::Object::DestroyImmediate(root.get());
    engine::Object::DestroyImmediate(prefab.get());
    engine::Object::DestroyImmediate(cameraObject.get());
    root = prefab = cameraObject = nullptr;
  }
}

TEST_F(DecalDrawerTest, ModesQualityAndSupportGateTheDraw) {
  Draw({10}, 3);
  DecalManager::drawMode = 0;
  Frame();
  EXPECT_EQ(drawer->buffer()->sizeInCommands(), 0u) << "mode 0 clears only";

  // The new decal marks the set as changed, without which the mode switch alone would not cause a
  // redraw. It also raises the count to four.
  DecalManager::drawMode = 1;
  Place(0, 4);
  Frame();
  EXPECT_EQ(drawer->buffer()->sizeInCommands(), 4u) << "one mesh draw per decal";
  EXPECT_EQ(drawer->buffer()->commands()[0].kind, Kind::kDrawMesh);
  EXPECT_FLOAT_EQ(drawer->buffer()->commands()[0].block.GetVector(DecalManager::kAtlasRectProperty).x, 0.25f);

  DecalManager::drawMode = 2;
  render::QualityManager::GetInstance().SetQualityOption(2);
  Place(0, 5);
  Frame();
  EXPECT_TRUE(DecalManager::decalsDirty) << "below quality 3 nothing is redrawn and the set stays changed";

  // No decal is placed here: the change left pending at quality 2 triggers this redraw. Without
  // instancing the buffer is emptied and the flag still clears.
  render::QualityManager::GetInstance().SetQualityOption(3);
  engine::SystemInfo::SetSupportsInstancing(false);
  Frame();
  EXPECT_EQ(drawer->buffer()->sizeInCommands(), 0u) << "no instancing support: nothing drawn";
  EXPECT_FALSE(DecalManager::decalsDirty);

  // Destroyed decals are left out of the instanced pass.
  engine::SystemInfo::SetSupportsInstancing(true);
  engine::Object::DestroyImmediate(manager->entries(0)[1].object.get());
  // Destroying a decal's object directly bypasses the manager, so the flag is raised by hand. Four
  // of the five entries still have an object to draw.
  DecalManager::decalsDirty = true;
  Frame();
  EXPECT_EQ(InstancedCounts(), (std::vector<int>{4}));

  engine::Object::DestroyImmediate(root.get());
  root = nullptr;
  EXPECT_TRUE(camera->GetCommandBuffers(DecalDrawer::kEvent).empty()) << "the buffer leaves the camera";
}

// This is a plain test on a parameterized fixture, so it must not call GetParam(); Build uses its
// default level of 4.
TEST_F(DecalTest, BakerCombinesEachMaterialIntoOneMesh) {
  Build({4, 4});
  Ref<DecalMeshBaker> baker = root->AddComponent<DecalMeshBaker>();
  // The baker makes one child per material in this frame, and Bake then fills their meshes.
  Frame();
  ASSERT_EQ(baker->children().size(), 2u);
  EXPECT_EQ(baker->children()[1]->name(), std::string(DecalMeshBaker::kChildPrefix) + "Decal1");
  Place(0, 1);
  Place(0, 2);
  baker->Bake(2, manager->materials);
  Ref<engine::MeshFilter> f = baker->children()[0]->GetComponent<engine::MeshFilter>();
  EXPECT_EQ(f->sharedMesh->vertexCount(), 6);
  EXPECT_EQ(baker->children()[1]->GetComponent<engine::MeshFilter>()->sharedMesh->vertexCount(), 0);
  engine::CommandBuffer buffer;
  baker->DrawToCommandBuffer(buffer);
  // The second material has no decals, but its empty mesh still gets a draw command, so there is
  // one command per child.
  ASSERT_EQ(buffer.sizeInCommands(), 2u);
  EXPECT_EQ(buffer.commands()[0].material, manager->materials[0]);
}

}  // namespace
}  // namespace kestrel::util::testing
