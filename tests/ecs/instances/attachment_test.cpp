/*
 * Follows AttachComponent through its outcomes. It works on two places, the engine object that
 * owns the component and the entity record where it is filed, and the tests compare both after
 * each call. A component already present is returned, a missing one is added and filed, and a
 * filing conflict is logged while the object still gets its component. Error counts tell the quiet
 * paths from the refused ones.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ecs/EntityBehaviour.h"
#include "engine/Player.h"
#include "support/LogCapture.h"

namespace kestrel::ecs {
namespace {

class Dial : public engine::Behaviour {};
class Lamp : public engine::Behaviour {};

class AttachmentTest : public ::testing::Test {
 protected:
  AttachmentTest() : player(std::make_shared<engine::ManualClock>()) {}
  // A woken object with an entity behaviour, and a Dial when asked.
  EntityBehaviour& Wake(bool withDial) {
    object = engine::GameObject::Create("panel");
    object->SetActive(false);
    if (withDial) object->AddComponent<Dial>();
    engine::Ref<EntityBehaviour> b = object->AddComponent<EntityBehaviour>();
    object->SetActive(true);
    return *b;
  }
  size_t Dials() const { return object->GetComponents<Dial>().size(); }

  engine::Player player;
  engine::Ref<engine::GameObject> object;
};

TEST_F(AttachmentTest, APresentComponentIsReturnedWithoutASecondOneOrAnError) {
  EntityBehaviour& b = Wake(true);
  engine::Ref<Dial> dial = object->GetComponent<Dial>();
  // Capturing starts after waking, so the count covers the attach calls alone.
  testing::LogCapture log;
  EXPECT_EQ(b.AttachComponent<Dial>(), dial);
  EXPECT_EQ(b.AttachComponent<Dial>(), dial);
  EXPECT_EQ(Dials(), 1u);
  EXPECT_EQ(EntityWorldHost::GetComponent<Dial>(b.GetEntityRef()), dial.get());
  EXPECT_EQ(log.Errors(), 0u);
}

TEST_F(AttachmentTest, AMissingOrDestroyedComponentIsAddedOnceAndFiled) {
  EntityBehaviour& b = Wake(false);
  const EntityId e = b.GetEntityRef();
  testing::LogCapture log;
  engine::Ref<Dial> added = b.AttachComponent<Dial>();
  ASSERT_TRUE(added);
  EXPECT_EQ(Dials(), 1u);
  EXPECT_EQ(EntityWorldHost::GetComponent<Dial>(e), added.get());
  EXPECT_EQ(b.AttachComponent<Dial>(), added);
  EXPECT_EQ(Dials(), 1u);

  // The entity was filed with the Dial that is now gone. The next attach must add a new one and
  // replace that entry, without logging it as a duplicate.
  engine::Object::DestroyImmediate(added.get());
  engine::Ref<Dial> fresh = b.AttachComponent<Dial>();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(Dials(), 1u);
  EXPECT_EQ(EntityWorldHost::GetComponent<Dial>(e), fresh.get());
  EXPECT_EQ(log.Errors(), 0u);
}

TEST_F(AttachmentTest, OnlyAnotherComponentOfTheClassOnTheEntityIsRefused) {
  EntityBehaviour& b = Wake(true);
  const EntityId e = b.GetEntityRef();
  engine::Ref<engine::GameObject> elsewhere = engine::GameObject::Create("other");
  // This Lamp lives on another object but is filed under e by hand. The entity's place for Lamp is
  // thus taken while the panel itself has none.
  engine::Ref<Lamp> foreign = elsewhere->AddComponent<Lamp>();
  EntityWorldHost::AddComponent(e, foreign);

  testing::LogCapture log;
  engine::Ref<Lamp> own = b.AttachComponent<Lamp>();
  // The panel still gets its own Lamp; only filing it on the entity is refused, with one error.
  ASSERT_TRUE(own);
  EXPECT_NE(own, foreign);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(EntityWorldHost::GetComponent<Lamp>(e), foreign.get()) << "the one filed before stays";

  // A dead entity: the object's component is still found, the filing logs.
  EntityWorldHost::GetWorld().DestroyEntity(e);
  EXPECT_EQ(b.AttachComponent<Dial>(), object->GetComponent<Dial>());
  EXPECT_EQ(log.Errors(), 2u);
  engine::Object::DestroyImmediate(elsewhere.get());
}

}  // namespace
}  // namespace kestrel::ecs
