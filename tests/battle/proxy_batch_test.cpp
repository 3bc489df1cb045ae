// Proxy batches on a battle: the factory's data and its reuse, the overlay
// quads with their ids and sorting orders, instances from the battle
// manager's free objects and prefab, the overlay following the instances and
// the batch's renderer, unknown ids, and two meshes combined into one.
#include <gtest/gtest.h>

#include <stdexcept>

#include "battle/BattleFixture.h"
#include "battle/ProxyBatch.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// Drives a proxy batch from its creation on a scene object, through adding and removing instances,
// to merging two meshes. The helpers build a unit cube, an object that shows it, and an item ready
// to be added. The factory puts the batch on the object and takes a quad from the shared quad
// manager, whose id counter runs on, so expected ids are written relative to the first one read.
// Adding an item gives it a renderer from the battle manager's free objects or prefab, and the
// quad is shown or hidden as instances and the batch's own renderer change.
Ref<engine::Mesh> Cube(int extraVertices = 0) {
  Ref<engine::Mesh> mesh = engine::Mesh::Create("cube");
  std::vector<Vector3> v;
  // The three low bits of i pick the signs of x, y and z: i = 5 gives (0.5, -0.5, 0.5).
  for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  // Extra vertices sit at the origin and no triangle uses them, so they raise the vertex count
  // without changing the shape or its bounds.
  for (int i = 0; i < extraVertices; ++i) v.push_back({});
  mesh->SetVertices(v);
  mesh->SetTriangles({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5,
                      3, 7, 5});
  return mesh;
}

// The default mesh is made anew for each call, so two objects share a mesh only if the caller
// passes the same one.
Ref<GameObject> MeshObject(const std::string& name, Vector3 position, Ref<engine::Mesh> mesh = Cube()) {
  Ref<GameObject> go = GameObject::Create(name);
  go->transform()->SetPosition(position);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::Material::Create(Ref<engine::Shader>()));
  return go;
}

class ProxyBatchTest : public testing::BattleFixture {
 protected:
  ProxyBatchTest() {
    prefab = MeshObject("ProxyInstance", {});
    // Inactive like the free objects, so the template itself is not part of the visible scene.
    prefab->SetActive(false);
    BattleManager::GetInstance()->proxyInstancePrefab = prefab;
    // Placed off the origin so that a mix-up of local and world space changes the numbers the
    // tests compare.
    object = MeshObject("Crate", {2, 0, 0});
  }
  static std::shared_ptr<ProxyItem> Item(Vector3 position) {
    auto item = std::make_shared<ProxyItem>();
    // Position, a quarter turn and a scale of 2 all differ from the defaults, so each part of the
    // matrix can be checked on the placed object.
    item->data.matrix = engine::Matrix4x4::TRS(position, engine::Quaternion::Euler({0, 90, 0}), {2, 2, 2});
    item->data.mesh = Cube();
    item->data.material = engine::Material::Create(Ref<engine::Shader>());
    // Set by hand so that a later reset has something to clear.
    item->attached = true;
    return item;
  }
  Ref<GameObject> prefab, object;
};

TEST_F(ProxyBatchTest, TheFactoryKeepsTheObjectsDataAndReusesItsBatchWithANewQuad) {
  auto userData = std::make_shared<int>(7);
  Ref<ProxyBatch> batch = ProxyBatchFactory::Create(4, 9, object, 11, 12, userData);
  ASSERT_TRUE(batch);
  const ProxyData& d = batch->GetData();
  EXPECT_EQ(d.index, 4);
  EXPECT_EQ(d.mesh, object->GetComponent<engine::MeshFilter>()->sharedMesh);
  EXPECT_EQ(d.material, object->GetComponent<engine::MeshRenderer>()->sharedMaterial());
  EXPECT_EQ(d.firstUserValue, 11);
  EXPECT_EQ(d.secondUserValue, 12);
  EXPECT_EQ(d.sceneObject, object);
  EXPECT_NEAR(d.radius, 0.5f * std::sqrt(3.0f), 1e-5f) << "half the unit cube's diagonal";
  // The object stands at x = 2 and its box is one unit wide, so the corner at 0.5 maps to 2 + 0.5
  // = 2.5.
  const Vector3 corner = d.boxMatrix.MultiplyPoint({0.5f, 0.5f, 0.5f});
  EXPECT_NEAR(corner.x, 2.5f, 1e-5f) << "the unit cube onto the bounds box";
  EXPECT_EQ(batch->GetUserValue(), 9);
  EXPECT_EQ(batch->GetUserData(), userData);
  EXPECT_EQ(object->GetComponent<engine::MeshRenderer>()->shadowCastingMode, engine::ShadowCastingMode::kOff);

  // The quad n, the batch object n + 1, in draw order too.
  const int n = batch->GetQuadNumber();
  Ref<engine::MeshRenderer> quad = batch->GetQuadRenderer();
  ASSERT_TRUE(quad);
  // A new batch has no instances yet, so its overlay starts hidden.
  EXPECT_FALSE(quad->enabled());
  EXPECT_EQ(quad->gameObject()->GetComponent<OverlayIdTag>()->id(), n);
  EXPECT_EQ(quad->sortingOrder, n);
  EXPECT_EQ(quad->sortingLayerName, kProxyLayer);
  EXPECT_EQ(object->GetComponent<OverlayIdTag>()->id(), n + 1);
  EXPECT_EQ(object->GetComponent<engine::MeshRenderer>()->sortingOrder, n + 1);
  EXPECT_EQ(quad->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh->triangles(),
            (std::vector<int>{0, 2, 1, 0, 3, 2}));
  EXPECT_EQ(quad->material()->hideFlags, engine::HideFlags::kHideAndDontSave);
  EXPECT_FALSE(quad->allowOcclusionWhenDynamic);

  const auto item = Item({1, 1, 1});
  batch->AddInstance(item);
  // A second Create on the same object resets the existing batch instead of adding a component. It
  // takes a fresh quad, and as each quad moves the counter on by three (quad, batch object,
  // instances), the new number is n + 3.
  Ref<ProxyBatch> again = ProxyBatchFactory::Create(5, 0, object, 0, 0, nullptr);
  EXPECT_EQ(again, batch) << "the same component";
  EXPECT_EQ(again->GetQuadNumber(), n + 3) << "and a second quad";
  EXPECT_EQ(object->GetComponents<OverlayIdTag>().size(), 1u);
  // The one tag is renumbered to follow the new quad: (n + 3) + 1.
  EXPECT_EQ(object->GetComponent<OverlayIdTag>()->id(), n + 4);
  EXPECT_FALSE(item->attached) << "reset detaches the instances";
  EXPECT_EQ(again->GetInstances().size(), 1u) << "and keeps the map";
  EXPECT_EQ(again->GetData().index, 5);
}

TEST_F(ProxyBatchTest, ADestroyedRootIsReplacedAndItsQuadsAreNotMoved) {
  Ref<engine::MeshRenderer> first, second;
  OverlayQuadManager& quads = OverlayQuadManager::GetInstance();
  const int a = quads.CreateQuad(first);
  EXPECT_EQ(quads.GetNextId(), a + 3);
  Ref<GameObject> root = quads.GetRoot();
  // Destroying the root takes its child quads along, so the manager must notice the dead root on
  // the next CreateQuad.
  engine::Object::DestroyImmediate(root.get());
  EXPECT_FALSE(first) << "the old quad went with its root";
  // The counter is not restarted with the new root, so an id given out earlier is not used twice.
  EXPECT_EQ(quads.CreateQuad(second), a + 3);
  ASSERT_TRUE(quads.GetRoot());
  EXPECT_EQ(second->transform()->parent(), quads.GetRoot()->transform()) << "under a new root";
}

TEST_F(ProxyBatchTest, InstancesArePlacedFromTheFreeObjectsThenThePrefab) {
  Ref<ProxyBatch> batch = ProxyBatchFactory::Create(0, 0, object, 0, 0, nullptr);
  Ref<GameObject> free = MeshObject("Free", {});
  free->SetActive(false);
  // Only one free object is offered, so the second item has to fall back on the prefab.
  BattleManager::GetInstance()->proxyInstances.Push(free);

  const auto a = Item({3, 4, 5});
  EXPECT_EQ(batch->AddInstance(a), 0);
  // Takes id 1 without adding an item, which leaves a gap between the two instances' ids.
  EXPECT_EQ(batch->NextId(), 1);
  const auto b = Item({0, 0, 9});
  EXPECT_EQ(batch->AddInstance(b), 2) << "NextId shares the counter";
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(b->id, 2);

  ASSERT_EQ(a->renderer->gameObject(), free) << "the free object first";
  EXPECT_TRUE(free->activeSelf());
  const Vector3 p = free->transform()->position();
  // The instance hangs under the batch object at x = 2, yet its world x is the matrix's 3; taken
  // as a local position it would come out as 5.
  EXPECT_NEAR(p.x, 3, 1e-4f);
  EXPECT_NEAR(p.z, 5, 1e-4f);
  EXPECT_NEAR(free->transform()->lossyScale().y, 2, 1e-4f);
  EXPECT_NEAR(free->transform()->eulerAngles().y, 90, 1e-3f);
  EXPECT_EQ(free->transform()->parent(), object->transform());
  EXPECT_EQ(free->GetComponent<engine::MeshFilter>()->sharedMesh, a->data.mesh);
  EXPECT_EQ(a->renderer->sharedMaterial(), a->data.material);
  // Instances draw after the quad (n) and the batch object (n + 1), and they all share the order n
  // + 2.
  EXPECT_EQ(a->renderer->sortingOrder, batch->GetQuadNumber() + 2);
  EXPECT_NE(b->renderer->gameObject(), prefab) << "then a copy of the prefab";
  EXPECT_EQ(b->renderer->sortingOrder, batch->GetQuadNumber() + 2);
}

TEST_F(ProxyBatchTest, TheOverlayFollowsTheInstancesAndTheBatchsRenderer) {
  Ref<ProxyBatch> batch = ProxyBatchFactory::Create(0, 0, object, 0, 0, nullptr);
  Ref<engine::MeshRenderer> quad = batch->GetQuadRenderer();
  Ref<engine::MeshRenderer> own = object->GetComponent<engine::MeshRenderer>();
  // The overlay needs both an instance and an enabled batch renderer; switching the renderer off
  // first shows that an instance alone is not enough.
  own->SetEnabled(false);
  const int first = batch->AddInstance(Item({}));
  EXPECT_FALSE(quad->enabled()) << "the batch's renderer is off";
  own->SetEnabled(true);
  batch->ShowOverlay();
  EXPECT_TRUE(quad->enabled());
  // Kept in a variable because the test later destroys this item's renderer.
  const auto second = Item({});
  const int id = batch->AddInstance(second);
  batch->RemoveInstance(first);
  EXPECT_TRUE(quad->enabled()) << "an instance is left";
  // With the renderer off and the item's own renderer destroyed, the last removal must still erase
  // the entry and hide the quad.
  own->SetEnabled(false);
  engine::Object::DestroyImmediate(second->renderer.get());
  batch->RemoveInstance(id);
  EXPECT_FALSE(quad->enabled()) << "the last instance gone, whatever the batch's renderer";
  EXPECT_TRUE(batch->GetInstances().empty()) << "an item whose renderer died is still removed";
  batch->ShowOverlay();
  EXPECT_FALSE(quad->enabled()) << "no instances, nothing to show";

  // The id was valid until the removal above, so removing twice is an error and not a silent
  // no-op.
  EXPECT_THROW(batch->RemoveInstance(id), ProxyBatchException);
  try {
    batch->RemoveInstance(42);
  } catch (const ProxyBatchException& e) {
    EXPECT_NE(std::string(e.what()).find("42"), std::string::npos);
  }
}

TEST_F(ProxyBatchTest, CombiningPutsTheAddedMeshInTheBaseSpaceAndWidensIndicesPast65535Vertices) {
  Ref<ProxyBatch> batch = ProxyBatchFactory::Create(0, 0, object, 0, 0, nullptr);
  // The added object is at x = 3 and the base at x = 2, so in the base's space its vertices are
  // shifted by 3 - 2 = 1.
  Ref<GameObject> added = MeshObject("Added", {3, 0, 0});
  const Ref<engine::Mesh> original = object->GetComponent<engine::MeshFilter>()->sharedMesh;
  batch->CombineWith(object, added);
  Ref<engine::Mesh> combined = object->GetComponent<engine::MeshFilter>()->sharedMesh;
  ASSERT_NE(combined, original);
  EXPECT_EQ(original->vertexCount(), 8) << "the old mesh is left alone";
  ASSERT_EQ(combined->vertexCount(), 16);
  EXPECT_EQ(combined->subMeshCount(), 1);
  // Each cube has 12 triangles, so 36 indices, and two make 72.
  EXPECT_EQ(combined->triangles().size(), 72u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(combined->vertices()[static_cast<size_t>(8 + i)].x - combined->vertices()[static_cast<size_t>(i)].x, 1,
                1e-5f)
        << "one unit apart in the base's space";
  }
  EXPECT_EQ(combined->indexFormat(), engine::IndexFormat::UInt16);

  // Each mesh has 40008 vertices and would fit 16-bit indices alone; together they make 80016,
  // past what 16 bits can address.
  Ref<GameObject> big = MeshObject("Big", {0, 5, 0}, Cube(40000));
  Ref<GameObject> other = MeshObject("Other", {0, 6, 0}, Cube(40000));
  batch->CombineWith(big, other);
  Ref<engine::Mesh> wide = big->GetComponent<engine::MeshFilter>()->sharedMesh;
  EXPECT_EQ(wide->vertexCount(), 80016);
  EXPECT_EQ(wide->indexFormat(), engine::IndexFormat::UInt32);
  // A cube's index list ends in 5, and the second mesh's indices are moved up by the first's 40008
  // vertices.
  EXPECT_EQ(wide->triangles().back(), 40008 + 5) << "the second mesh's indices after the first's vertices";

  // Captured from here on, so the count covers the call with the missing object alone, which logs
  // an error and does not throw.
  kestrel::testing::LogCapture log;
  batch->CombineWith(object, nullptr);
  EXPECT_EQ(log.Errors(), 1u) << "both objects are required";
}

}  // namespace
}  // namespace kestrel::battle
