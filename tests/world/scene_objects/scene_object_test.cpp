// Scene-object models, their markers and the factory: kinds without a class
// and missing rows give nothing, models pass only real changes to their view,
// markers follow rows that name a marker asset, and a despawned model comes
// back on the same entity with a new view.

#include <gtest/gtest.h>

#include <vector>

#include "battle/ObjectOwner.h"
#include "ecs/EntityWorldHost.h"
#include "engine/physics/Collider.h"
#include "world/queries/BodyQuery.h"
#include "support/LogCapture.h"
#include "world/scene_objects/SceneObjectFixture.h"

namespace kestrel::world::testing {
namespace {

// Takes scene-object models from creation through spawning, view binding and despawning, and
// checks what each step leaves in the context, the marker registry and the entity world. Some
// tests go through the factories, which return a wrapper around the model; others build the model
// directly to control its steps. A spawned model gets its view from its row, while this counting
// view is bound by hand where the number of calls matters. Models with a spawned view are
// despawned before they leave scope, since the context and registry are shared.
struct CountingView final : battle::ISceneObjectView {
  int binds = 0, actives = 0, positions = 0, rotations = 0, disposed = 0;
  void Bind(battle::ISceneObject*) override { ++binds; }
  void SetActive(bool) override { ++actives; }
  void SetPosition(const engine::Vector3&) override { ++positions; }
  void SetRotation(const engine::Quaternion&) override { ++rotations; }
  void SetSoundSwitch(int32_t, int32_t) override {}
  void PlaySound(uint32_t) override {}
  engine::Ref<engine::GameObject> GetViewObject() const override { return {}; }
  void Dispose() override { ++disposed; }
};

using SceneObjects = SceneObjectTest;

TEST_F(SceneObjects, KindsWithoutAClassAndMissingRowsMakeNothingAndLeaveNothingBehind) {
  struct Case {
    uint32_t kind;
    int32_t config;
    // A fragment of the expected log line, which tells an unknown kind from a missing row; both
    // return null.
    const char* logged;
  };
  const std::vector<Case> cases{
      {10, kPlain, "no scene object of kind 10"},  // a character
      {99, kPlain, "no scene object of kind 99"},
      {20, 555, "which has no row"},  // no physics-object row
  };
  for (const Case& c : cases) {
    // Counts are taken afresh for each case, so the check is on the difference: a refused creation
    // must leave the entity world as large as it found it. The log capture is per case too, which
    // makes one error the exact expected number.
    const int entities = ecs::EntityWorldHost::GetWorld().RecordCount();
    kestrel::testing::LogCapture log;
    EXPECT_EQ(ObjectFactory::Create(Id(c.kind), {}, engine::Quaternion::identity(), c.config, 1), nullptr) << c.kind;
    EXPECT_EQ(log.Errors(), 1u) << c.kind;
    EXPECT_TRUE(log.Contains(c.logged)) << c.kind;
    EXPECT_EQ(ecs::EntityWorldHost::GetWorld().RecordCount(), entities) << "no entity made for kind " << c.kind;
    EXPECT_EQ(SceneObjectStore::Count(), 0u);
    EXPECT_EQ(SceneObjectMarkerRegistry::GetInstance().Count(), 0u);
  }
  // A thrown kind needs its throwable row too.
  config::ConfigTables::SetThrowableTable(std::make_shared<config::ThrowableTable>());
  kestrel::testing::LogCapture log;
  EXPECT_EQ(ObjectFactory::Create(Id(20), {}, engine::Quaternion::identity(), kPlain, 1), nullptr);
  EXPECT_TRUE(log.Contains("throwable 1, which has no row"));
}

TEST_F(SceneObjects, TheBattleLayersFactoryMakesTheKindAndSpawnsItsModelWhereItWasMade) {
  // Creation submits the spawn as a command instead of spawning directly, so the session is put at
  // a live time first.
  LiveAt(1);
  battle::IWorldObject* object =
      battle::SceneObjectFactory::Create(Id(30), {1, 2, 3}, engine::Quaternion::identity(), kPlain, 2);
  ASSERT_NE(object, nullptr);
  // The factory returns the wrapper. The model behind it holds the pose, team and view, and it is
  // the model that the context lookups below return.
  auto* model = dynamic_cast<ViewedSceneObject*>(object->GetModel());
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->IsSpawned()) << "Init submitted the spawn command";
  EXPECT_EQ(model->GetPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(model->GetTeamId(), 2);
  EXPECT_EQ(Context().FindBuffOwner(model->GetId()), model) << "the model is the context's object";
  EXPECT_EQ(Context().GetObjectTableB().Find(model->GetId()), model);
  ASSERT_NE(model->GetView(), nullptr) << "its row's view was spawned";
  EXPECT_EQ(model->GetViewTransform()->position(), (engine::Vector3{1, 2, 3}));
  // The physics body belongs to the wrapper, not the model, so the check goes back to the
  // factory's result.
  EXPECT_NE(dynamic_cast<ThrowableObjectWrapper*>(object)->GetPhysicsBody(), nullptr) << "and its body";
}

TEST_F(SceneObjects, CreateForOwnerWithoutTheOwnersItemLogsThePlayerAndItem) {
  kestrel::testing::LogCapture log;
  // Unlike Create, this call gets no config id; it depends on the item the owner holds. Without
  // that item there is nothing to build from, so it returns null and the log names both player and
  // item.
  EXPECT_EQ(ObjectFactory::CreateForOwner(&Session(), Id(20), {}, engine::Quaternion::identity()), nullptr);
  EXPECT_TRUE(log.Contains("player 3 holds no item 7"));
}

TEST_F(SceneObjects, OnlyRealPoseChangesReachTheViewAndANewViewDisposesTheOld) {
  // The model is never spawned here, so no row view competes with the ones bound by hand.
  ViewedSceneObject model(Id(30), Row(kPlain), 1);
  // Declared after the model, the views are destroyed before it. The final BindView(nullptr) is
  // therefore needed: it lets go of the second view while that still exists.
  CountingView first, second;
  model.BindView(&first);
  model.BindView(&first);
  EXPECT_EQ(first.binds, 1) << "binding the bound view does nothing";
  model.SetPosition({1, 0, 0});
  model.SetPosition({1, 0, 0});
  model.SetRotation(engine::Quaternion::Euler(0, 90, 0));
  model.SetRotation(engine::Quaternion::Euler(0, 90, 0));
  model.SetActive(true);
  model.SetActive(true);
  // Two equal calls gave one update, because the model compares with the pose it holds. The count
  // of 1 also shows that binding sends no pose by itself.
  EXPECT_EQ(first.positions, 1);
  EXPECT_EQ(first.rotations, 1);
  EXPECT_EQ(first.actives, 2) << "the active flag is passed on every time";
  model.BindView(&second);
  EXPECT_EQ(first.disposed, 1);
  EXPECT_EQ(second.binds, 1);
  // Binding null disposes the current view and leaves none, the same release a replacement causes.
  model.BindView(nullptr);
  EXPECT_EQ(second.disposed, 1);
}

TEST_F(SceneObjects, TheOwnerIsLookedUpUntilFound) {
  ViewedSceneObject model(Id(30), Row(kPlain), 1);
  EXPECT_EQ(model.GetOwner(), nullptr);
  // The character is reached through the owner, so this call has to cope with the owner being
  // null.
  EXPECT_EQ(model.GetOwnerCharacter(), nullptr) << "a missing owner is not cached";
}

TEST_F(SceneObjects, MarkersFollowRowsThatNameAMarkerAsset) {
  // The two models differ in their second id part, so they cannot collide in the registry, which
  // is keyed by id.
  ViewedSceneObject plain(Id(30, 1), Row(kPlain), 1);
  ViewedSceneObject marked(Id(30, 2), Row(kMarked), 1);
  plain.Spawn({0, 0, 0}, engine::Quaternion::identity());
  EXPECT_EQ(SceneObjectMarkerRegistry::GetInstance().Count(), 0u) << "an empty marker path gives no marker";
  marked.Spawn({1, 0, 0}, engine::Quaternion::identity());
  auto marker = SceneObjectMarkerRegistry::GetInstance().Find(marked.GetId());
  ASSERT_NE(marker, nullptr);
  // The anchors are the spawn position raised by the row's two heights: {1, 0, 0} becomes {1, 1,
  // 0} and {1, 2, 0}.
  EXPECT_EQ(marker->GetAnchorA(), (engine::Vector3{1, 1, 0}));
  EXPECT_EQ(marker->GetAnchorB(), (engine::Vector3{1, 2, 0}));
  EXPECT_EQ(marker->GetOwnerSlot(), 3);
  EXPECT_EQ(marker->GetIconPath(), "Icons/Ball");
  // This marker is made for the other model but added under an id already taken. If it replaced
  // the entry, the lookup would return a different pointer.
  SceneObjectMarkerRegistry::GetInstance().Add(marked.GetId(), SceneObjectMarker::Create(&plain));
  EXPECT_EQ(SceneObjectMarkerRegistry::GetInstance().Find(marked.GetId()), marker) << "the first marker stays";
  // Despawning unregisters and disposes the marker, but the pointer held here keeps it readable.
  // With its target gone the anchor falls back to zero instead of the last place.
  marked.Despawn();
  EXPECT_TRUE(marker->IsDisposed());
  EXPECT_EQ(marker->GetAnchorA(), engine::Vector3()) << "no target, no anchor";
  // This model never had a marker, so its despawn must cope with having nothing to remove.
  plain.Despawn();
  EXPECT_EQ(SceneObjectMarkerRegistry::GetInstance().Count(), 0u);
}

TEST_F(SceneObjects, DespawnThenSpawnReusesTheEntityWithANewView) {
  ViewedSceneObject model(Id(30), Row(kPlain), 1);
  // The entity exists from construction, before the first spawn. Its life ends with Destroy, not
  // Despawn, which is what makes a second spawn on it possible.
  const ecs::EntityId entity = model.GetEntityRef();
  model.Spawn({0, 0, 0}, engine::Quaternion::identity());
  battle::ISceneObjectView* first = model.GetView();
  // The first view is checked for null but not compared with the later one: view objects go back
  // to a pool, so an equal address would prove nothing.
  ASSERT_NE(first, nullptr);
  model.Despawn();
  EXPECT_EQ(model.GetView(), nullptr);
  EXPECT_EQ(Context().FindBuffOwner(model.GetId()), nullptr);
  EXPECT_TRUE(ecs::EntityWorldHost::IsAlive(entity)) << "despawning keeps the entity";
  model.Spawn({2, 0, 0}, engine::Quaternion::identity());
  EXPECT_EQ(model.GetEntityRef(), entity);
  ASSERT_NE(model.GetView(), nullptr);
  EXPECT_EQ(model.GetViewTransform()->position(), (engine::Vector3{2, 0, 0}));
  model.Despawn();
  model.Destroy();
  EXPECT_FALSE(ecs::EntityWorldHost::IsAlive(entity));
}

TEST_F(SceneObjects, AViewDestroyedBehindTheModelsBackIsNeverCalledAgain) {
  ViewedSceneObject model(Id(30), Row(kPlain), 1);
  model.Spawn({0, 0, 0}, engine::Quaternion::identity());
  auto* view = dynamic_cast<PhysicsObjectView*>(model.GetView());
  ASSERT_NE(view, nullptr);
  // Destroying the game object directly bypasses the model, which gets no call to let go of its
  // view. GetView must notice this and answer null instead of a dangling pointer.
  engine::Object::DestroyImmediate(view->gameObject());  // the scene went first
  EXPECT_EQ(model.GetView(), nullptr);
  // Without a view the setters still update the model. The view made afterwards starts from that
  // stored pose, hence {3, 0, 0} and not the spawn position.
  model.SetPosition({3, 0, 0});
  model.SetActive(false);
  model.CreateView();
  ASSERT_NE(model.GetView(), nullptr) << "a new view can be made";
  EXPECT_EQ(model.GetViewTransform()->position(), (engine::Vector3{3, 0, 0}));
  model.Despawn();
}

TEST_F(SceneObjects, TheViewsCollidersNameTheModelUntilItsViewGoesBack) {
  ViewedSceneObject model(Id(30), Row(kPlain), 1);
  model.Spawn({40, 0, 0}, engine::Quaternion::identity());
  ASSERT_TRUE(model.GetViewObject());
  engine::Ref<engine::GameObject> part = engine::GameObject::Create("part");
  part->transform()->SetParent(model.GetViewTransform(), false);
  engine::Ref<engine::BoxCollider> box = part->AddComponent<engine::BoxCollider>();
  // The collider sits on a child object that the model knows nothing of, so the owner must be
  // found by way of its parents.
  EXPECT_EQ(battle::ObjectOwner::FromCollider(box), &model) << "a collider below the view answers too";
  // The box query by collider finds the model where its view stands.
  std::vector<battle::IBattleObject*> found;
  BodyQuery::CollectObjectsInBox(found, -1, {}, 4, {40, 0, 0}, {1, 1, 1}, engine::Quaternion::identity());
  // The whole list is compared: the model must appear once, however many of its colliders the box
  // touches.
  EXPECT_EQ(found, (std::vector<battle::IBattleObject*>{&model}));

  // A view object goes back to its pool: whoever takes it next is its owner, not this model.
  model.Despawn();
  // The added collider still exists below the despawned view object, so the link to the model has
  // to be cut, not just left to vanish with the object.
  EXPECT_EQ(battle::ObjectOwner::FromCollider(box), nullptr);
}

}  // namespace
}  // namespace kestrel::world::testing
