/*
 * Clones a prefab through one of its components and checks that the result is the clone's own
 * component, placed under the given parent.
 */
#include "script/ScriptApi.h"

#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/Player.h"
#include "engine/Transform.h"

namespace kestrel {
namespace {

class Marker : public engine::Behaviour {};

TEST(ScriptApiTest, InstantiatesUnderTheParentAndReturnsTheClonesComponent) {
  engine::Player player;
  engine::ComponentRegistry::Register<Marker>("Marker");
  auto prefab = engine::GameObject::Create("item");
  auto marker = prefab->AddComponent<Marker>();
  auto parent = engine::GameObject::Create("list");

  // The parent check goes through the clone's game object, since the whole object is copied and
  // not just the component.
  engine::Ref<Marker> clone = script::ScriptApi::Instantiate(marker, parent->transform());
  ASSERT_TRUE(clone);
  EXPECT_NE(clone.get(), marker.get());
  EXPECT_EQ(clone->gameObject()->transform()->parent().get(), parent->transform().get());
  // A null original yields a null reference even with a valid parent.
  EXPECT_FALSE(script::ScriptApi::Instantiate(engine::Ref<Marker>(), parent->transform()));
}

}  // namespace
}  // namespace kestrel
