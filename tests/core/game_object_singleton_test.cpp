/*
 * Exercises three ways to reach a scene object through its type: GameObjectSingleton, which owns a
 * named object with a component, ComponentSingleton, which finds or creates a component, and
 * TriggerRoot, which hangs new colliders under such a component's object. The fixture sets up a
 * player on a manual clock before a test body touches the scene. Several tests destroy objects on
 * purpose, because the singletons must notice when the engine object behind them is gone.
 */
#include "core/GameObjectSingleton.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Behaviour.h"
#include "core/TriggerRoot.h"
#include "engine/Clock.h"
#include "engine/physics/Collider.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

class Marker : public engine::Behaviour {};

class Hosted : public GameObjectSingleton<Hosted, Marker> {
  // Hosted's constructor is private, so the singleton base needs this friendship to build the
  // instance.
  friend class Singleton<Hosted>;
  Hosted() : GameObjectSingleton("[Hosted]") {}
};

class Service : public engine::Behaviour {};

class GameObjectSingletonTest : public ::testing::Test {
 protected:
  // Must stay above player: members are initialised in declaration order, and player is built from
  // the clock.
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
};

class TriggerHost : public engine::Behaviour {};

TEST_F(GameObjectSingletonTest, TriggerRootMakesTriggersUnderTheSceneRoot) {
  engine::Ref<engine::BoxCollider> zone = TriggerRoot<TriggerHost>::Create<engine::BoxCollider>();
  ASSERT_TRUE(zone);
  EXPECT_TRUE(zone->isTrigger());
  EXPECT_EQ(zone->gameObject()->name(), TypeName<engine::BoxCollider>());
  // The parent is the object of the TriggerHost singleton, so a second Create finds the same root
  // instead of making another.
  EXPECT_EQ(zone->transform()->parent(), ComponentSingleton<TriggerHost>::GetInstance()->transform());
  EXPECT_EQ(zone->transform()->localScale(), (engine::Vector3{1, 1, 1}));
  engine::Ref<engine::BoxCollider> second = TriggerRoot<TriggerHost>::Create<engine::BoxCollider>();
  EXPECT_EQ(second->transform()->parent(), zone->transform()->parent()) << "one root";
}

TEST_F(GameObjectSingletonTest, OwnsANamedObjectWithItsComponent) {
  Hosted& h = Hosted::GetInstance();
  EXPECT_EQ(&h, &Hosted::GetInstance());
  ASSERT_TRUE(h.gameObject());
  EXPECT_EQ(h.gameObject()->name(), "[Hosted]");
  EXPECT_FALSE(h.gameObject()->persistent());
  EXPECT_EQ(h.gameObject()->GetComponent<Marker>().get(), h.component().get());
  EXPECT_EQ(engine::GameObject::Find("[Hosted]").get(), h.gameObject().get());
  // The engine may destroy the object; the handles then read null.
  engine::Object::DestroyImmediate(h.gameObject());
  EXPECT_FALSE(h.gameObject());
  EXPECT_FALSE(h.component());
}

TEST_F(GameObjectSingletonTest, ComponentSingletonFindsOrCreates) {
  EXPECT_FALSE(ComponentSingleton<Service>::Exists());
  // Service has no code to register itself, so GetInstance has to find this component in the
  // scene.
  auto placed = engine::GameObject::Create("placed")->AddComponent<Service>();
  EXPECT_EQ(ComponentSingleton<Service>::GetInstance().get(), placed.get());
  engine::Object::DestroyImmediate(placed->gameObject());
  EXPECT_FALSE(ComponentSingleton<Service>::Exists());
  // The placed component is gone and nothing else holds a Service, so this call creates one, on an
  // object whose name contains the type's name.
  auto made = ComponentSingleton<Service>::GetInstance();
  ASSERT_TRUE(made);
  EXPECT_NE(made->gameObject()->name().find("Service"), std::string::npos);
  EXPECT_EQ(ComponentSingleton<Service>::GetInstance().get(), made.get());
}

// Registers itself on waking and deregisters when destroyed, so the singleton learns of it without
// searching the scene.
class Registered final : public engine::Behaviour, public ComponentSingleton<Registered> {
 public:
  void Awake() override { Register(this); }
  void OnDestroy() override { Deregister(this); }
};

TEST_F(GameObjectSingletonTest, ComponentSingletonMakesOneObjectAtTheOriginAndRegistersTheFirstToWake) {
  auto made = ComponentSingleton<Registered>::GetInstance();
  ASSERT_TRUE(made);
  auto t = made->gameObject()->transform();
  EXPECT_EQ(t->localPosition(), (engine::Vector3{0, 0, 0}));
  EXPECT_EQ(t->localScale(), (engine::Vector3{1, 1, 1}));
  EXPECT_EQ(ComponentSingleton<Registered>::GetInstance(), made);
  testing::LogCapture log;
  // Awake runs Register while made still holds the place. The newcomer is reported as one error
  // and does not take over.
  auto second = engine::GameObject::Create("second")->AddComponent<Registered>();
  EXPECT_EQ(log.Errors(), 1u);
  // OnDestroy calls Deregister for the duplicate too, so Deregister must ignore a component that
  // is not the current instance.
  engine::Object::DestroyImmediate(second->gameObject());
  EXPECT_TRUE(ComponentSingleton<Registered>::HasInstance()) << "the duplicate leaves the instance alone";
  engine::Object::DestroyImmediate(made->gameObject());
  EXPECT_FALSE(ComponentSingleton<Registered>::HasInstance());
  // With the instance deregistered, the next request builds a fresh component instead of returning
  // the destroyed one.
  auto again = ComponentSingleton<Registered>::GetInstance();
  EXPECT_TRUE(again);
  EXPECT_NE(again, made);
}

}  // namespace
}  // namespace kestrel
