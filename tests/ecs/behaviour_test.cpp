/*
 * Checks how an entity's life follows that of the engine object it belongs to. The fixture builds
 * an inactive object with its parts, a test activates it, and the behaviour then supplies the id
 * with which the test queries the world held by EntityWorldHost. From there the tests disable,
 * re-enable or destroy the object or its parts and compare group membership, stored components and
 * liveness. Deferred destruction takes effect only once the player ticks.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "ecs/EntityBehaviour.h"
#include "engine/Player.h"

namespace kestrel::ecs {
namespace {

using namespace test;

struct Speed {
  float value = 0;
};
class SpeedCarrier : public EcsValueBehaviour<Speed> {};
class LabelCarrier : public EcsBehaviour<Label> {};
class Plain : public engine::Behaviour {};

class EntityBehaviourTest : public ::testing::Test {
 protected:
  EntityBehaviourTest() : clock(std::make_shared<engine::ManualClock>()), player(std::make_unique<engine::Player>(clock)) {}
  void Frame() {
    // The manual clock has to move before the tick. One tick is enough to run the end-of-frame
    // work that carries out a pending Destroy.
    clock->AdvanceSeconds(0.1);
    player->Tick();
  }
  // An inactive object gets its parts before it wakes, as a loaded scene object does.
  engine::Ref<engine::GameObject> MakeObject(float speed) {
    auto go = engine::GameObject::Create("crate");
    go->SetActive(false);
    go->AddComponent<SpeedCarrier>()->value.value = speed;
    go->AddComponent<LabelCarrier>()->component = std::make_shared<Label>("box");
    go->AddComponent<Plain>();
    go->AddComponent<EntityBehaviour>();
    return go;
  }
  // Declared before player because members are built in declaration order and player's initializer
  // reads clock.
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
};

TEST_F(EntityBehaviourTest, AwakeGivesTheEntityTheObjectsComponents) {
  auto go = MakeObject(2.5f);
  go->SetActive(true);
  EntityBehaviour* b = go->GetComponent<EntityBehaviour>().get();
  EntityId e = b->GetEntityRef();
  EntityWorld& w = EntityWorldHost::GetWorld();
  ASSERT_TRUE(EntityWorldHost::IsAlive(e));
  EXPECT_EQ(b->GetCachedObject(), go);
  // The 2.5 written into the carrier by MakeObject is found under the type Speed. It is exact in
  // binary, so a plain equality check holds.
  EXPECT_EQ(w.GetComponentValue<Speed>(e).value, 2.5f);
  EXPECT_EQ(w.GetComponent<Label>(e)->text, "box");
  EXPECT_EQ(w.GetComponent<Plain>(e), go->GetComponent<Plain>().get());
  EXPECT_EQ(w.GetComponent<EntityBehaviour>(e), b);
  EXPECT_EQ(w.TryGetComponent<SpeedCarrier>(e), nullptr);  // carriers hand over their component only
  EXPECT_NE(w.GroupOf(e), nullptr);
  EXPECT_EQ(b->AttachComponent<Plain>(), go->GetComponent<Plain>());
}

TEST_F(EntityBehaviourTest, EnableAndDisableFollowTheBehaviour) {
  auto go = MakeObject(1);
  go->SetActive(true);
  EntityBehaviour* b = go->GetComponent<EntityBehaviour>().get();
  EntityId e = b->GetEntityRef();
  EntityWorld& w = EntityWorldHost::GetWorld();
  EntityGroup* group = w.GroupOf(e);
  ASSERT_NE(group, nullptr);

  b->SetEnabled(false);
  EXPECT_EQ(w.GroupOf(e), nullptr);
  EXPECT_EQ(w.GetComponentValue<Speed>(e).value, 1);  // components stay
  w.AddComponentValue(e, Health{4});                     // changes while disabled touch the record only
  EXPECT_EQ(w.GroupOf(e), nullptr);
  b->SetEnabled(true);
  EXPECT_NE(w.GroupOf(e), nullptr);
  // Health was added while the entity had no group. The group joined on enabling must carry its
  // bit, so the group is chosen from the record's current mask.
  EXPECT_TRUE(w.GroupOf(e)->Mask()->Get(ComponentTypeRegistry::IndexOf<Health>()));

  // Deactivating the whole object takes the entity out of its group just as disabling the
  // behaviour does.
  go->SetActive(false);
  EXPECT_EQ(w.GroupOf(e), nullptr);
  go->SetActive(true);
  EXPECT_NE(w.GroupOf(e), nullptr);
}

TEST_F(EntityBehaviourTest, DestroyingTheObjectDestroysTheEntity) {
  auto go = MakeObject(1);
  go->SetActive(true);
  EntityId e = go->GetComponent<EntityBehaviour>()->GetEntityRef();
  engine::Object::Destroy(go.get());
  EXPECT_TRUE(EntityWorldHost::IsAlive(e));  // destroy waits for the end of the frame
  Frame();
  EXPECT_FALSE(EntityWorldHost::IsAlive(e));

  auto other = MakeObject(3);
  other->SetActive(true);
  EntityId reused = other->GetComponent<EntityBehaviour>()->GetEntityRef();
  // The freed index is handed out again, so Index alone does not identify an entity: the old id
  // must keep reading as dead beside the new one.
  EXPECT_EQ(reused.Index, e.Index);
  EXPECT_FALSE(EntityWorldHost::IsAlive(e));
  // Unlike Destroy above, this takes effect without a Frame call.
  engine::Object::DestroyImmediate(other.get());
  EXPECT_FALSE(EntityWorldHost::IsAlive(reused));
}

TEST_F(EntityBehaviourTest, DestroyedEngineComponentsReadAsNull) {
  auto go = MakeObject(1);
  go->SetActive(true);
  EntityId e = go->GetComponent<EntityBehaviour>()->GetEntityRef();
  // The object and its entity live on. The lookup must answer null for the destroyed part and not
  // a stale pointer.
  engine::Object::DestroyImmediate(go->GetComponent<Plain>().get());
  EXPECT_EQ(EntityWorldHost::TryGetComponent<Plain>(e), nullptr);
}

}  // namespace
}  // namespace kestrel::ecs
