/*
 * Builds a small object tree and checks that a bulk enable or disable reaches one behaviour type
 * in the listed objects and their descendants. Marker and Other differ in type alone, which lets
 * the test tell a type filter from a blanket change.
 */
#include "core/ScriptHelpers.h"

#include <gtest/gtest.h>

#include "engine/Player.h"
#include "engine/Transform.h"

namespace kestrel {
namespace {

class Marker : public engine::Behaviour {};
class Other : public engine::Behaviour {};

TEST(ScriptHelpersTest, SetsEnabledOnEveryBehaviourOfTheTypeBelowEachObject) {
  engine::Player player;
  auto a = engine::GameObject::Create("a");
  auto child = engine::GameObject::Create("child");
  child->transform()->SetParent(a->transform());
  child->SetActive(false);
  auto b = engine::GameObject::Create("b");
  auto onA = a->AddComponent<Marker>();
  auto onChild = child->AddComponent<Marker>();
  auto onB = b->AddComponent<Marker>();
  auto other = a->AddComponent<Other>();
  auto gone = engine::GameObject::Create("gone");
  engine::Object::DestroyImmediate(gone);

  // The list mixes a live object, a destroyed one and a null. The last two must be passed over
  // without stopping the call.
  ScriptHelpers::SetEnabledInChildren<Marker>({a, gone, nullptr}, false);
  EXPECT_FALSE(onA->enabled());
  EXPECT_FALSE(onChild->enabled()) << "inactive children are included";
  EXPECT_TRUE(onB->enabled()) << "objects not in the list are left alone";
  EXPECT_TRUE(other->enabled()) << "other behaviour types are left alone";

  // Enabling again covers onB too, which was enabled all along and must stay so.
  ScriptHelpers::SetEnabledInChildren<Marker>({a, b}, true);
  EXPECT_TRUE(onA->enabled());
  EXPECT_TRUE(onB->enabled());
}

}  // namespace
}  // namespace kestrel
