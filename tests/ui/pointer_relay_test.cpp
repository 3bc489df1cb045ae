/*
 * Covers two small helpers: PointerRelay, which turns a listener's presses and drags into
 * positions, and ObjectRegistry, which keeps objects by name. The relay tests send drags through
 * the EventSystem and then try the rules for binding and unbinding. The registry test separates a
 * null, which is refused, from a destroyed object, which is stored.
 */
#include <gtest/gtest.h>

#include "core/CollectionErrors.h"
#include "engine/ui/Graphic.h"
#include "support/LogCapture.h"
#include "ui/PointerRelay.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using Relay = UiTestBase;

TEST_F(Relay, PressAndDragBecomePositions) {
  auto element = Child("Stick");
  element->AddComponent<engine::Image>();
  PointerRelay relay;
  relay.Bind(PointerEventListener::Get(element));
  std::vector<engine::Vector2> seen;
  relay.moved.AddListener([&](engine::Vector2 p) { seen.push_back(p); });
  // The press gives the first position and the two steps of 10 pixels the others: 10, 20, 30.
  engine::EventSystem::Drag(element, {10, 20}, {30, 20}, 2);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], engine::Vector2(10, 20));
  EXPECT_EQ(seen[1], engine::Vector2(20, 20));
  EXPECT_EQ(seen[2], engine::Vector2(30, 20));

  relay.Unbind();
  engine::EventSystem::Drag(element, {0, 0}, {5, 5});
  EXPECT_EQ(seen.size(), 3u);
  // Unbinding takes the handlers off the listener, and doesn't just silence the relay.
  EXPECT_EQ(PointerEventListener::Get(element)->handlerCount(), 0);
}

TEST_F(Relay, BindRulesFollowTheListenersLife) {
  PointerRelay relay;
  EXPECT_THROW(relay.Bind(nullptr), ArgumentNullError);
  auto first = Child("First");
  relay.Bind(PointerEventListener::Get(first));
  // One relay serves one live listener at a time. Once that listener's object is destroyed, a new
  // Bind is accepted without an Unbind.
  EXPECT_THROW(relay.Bind(PointerEventListener::Get(Child("Second"))), InvalidOperationError);
  engine::Object::DestroyImmediate(first);
  EXPECT_NO_THROW(relay.Bind(PointerEventListener::Get(Child("Third"))));
}

TEST_F(Relay, RegistryRefusesOnlyTrueNulls) {
  ObjectRegistry registry;
  kestrel::testing::LogCapture log;
  registry.Set("none", nullptr);
  EXPECT_FALSE(registry.Contains("none"));
  EXPECT_EQ(log.Errors(), 1u);

  auto a = Child("A");
  registry.Set("a", a.get());
  EXPECT_EQ(registry.Get("a"), engine::Ref<engine::Object>(a));
  auto b = Child("B");
  registry.Set("a", b.get());  // replaces
  EXPECT_EQ(registry.Get("a"), engine::Ref<engine::Object>(b));

  // A destroyed object is not a null: it is stored, and reads as missing.
  engine::GameObject* raw = Child("Gone").get();
  engine::Object::DestroyImmediate(raw);
  // A fresh capture, so the count covers the next call alone and not the error logged above.
  kestrel::testing::LogCapture quiet;
  registry.Set("gone", raw);
  EXPECT_EQ(quiet.Errors(), 0u);
  EXPECT_TRUE(registry.Contains("gone"));
  EXPECT_FALSE(registry.Get("gone"));
  registry.Remove("gone");
  // Removing a name that was never set does nothing.
  registry.Remove("never");
  EXPECT_FALSE(registry.Contains("gone"));
}

}  // namespace
}  // namespace kestrel::ui::testing
