#include "core/GameObjectSingleton.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Clock.h"

namespace kestrel {
namespace {

class Marker : public engine::Behaviour {};

class Hosted : public GameObjectSingleton<Hosted, Marker> {
  friend class Singleton<Hosted>;
  Hosted() : GameObjectSingleton("[Hosted]") {}
};

class Service : public engine::Behaviour {};

class GameObjectSingletonTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
};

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
  auto placed = engine::GameObject::Create("placed")->AddComponent<Service>();
  EXPECT_EQ(ComponentSingleton<Service>::GetInstance().get(), placed.get());
  engine::Object::DestroyImmediate(placed->gameObject());
  EXPECT_FALSE(ComponentSingleton<Service>::Exists());
  auto made = ComponentSingleton<Service>::GetInstance();
  ASSERT_TRUE(made);
  EXPECT_NE(made->gameObject()->name().find("Service"), std::string::npos);
  EXPECT_EQ(ComponentSingleton<Service>::GetInstance().get(), made.get());
}

}  // namespace
}  // namespace kestrel
