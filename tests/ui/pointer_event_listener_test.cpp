/*
 * Exercises the listener that turns pointer events into handler calls and then relays them to
 * another object, along with ClickRelay, which forwards clicks alone. Most tests build elements
 * with Touchable(), attach handlers from Note() that write into the shared list seen, send events
 * through the EventSystem, and compare the order of the notes. They cover how a listener gets its
 * target, the order of handlers and relay, which pointer owns a press, changes to the handlers
 * during an event, and drags passed on to a scroll view. The last test loads the relay's target
 * from a prefab and checks that instances and copies stay apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CollectionErrors.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponents.h"
#include "engine/SerializedAsset.h"
#include "engine/ui/ScrollRect.h"
#include "ui/PointerEventListener.h"
#include "ui/UIRoot.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::EventSystem;
using engine::PointerEventData;
using engine::Ref;

class Listener : public UiTestBase {
 protected:
  /// A touchable element: an image (it takes hits) and a listener.
  Ref<PointerEventListener> Touchable(const std::string& name, Ref<engine::GameObject> parent = nullptr) {
    auto go = Child(name, parent);
    go->AddComponent<engine::Image>();
    return PointerEventListener::Get(go);
  }
  std::vector<std::string> seen;
  // The handler holds its own copy of the text but only a pointer to the fixture, so it must not
  // run after the test has ended.
  PointerEventListener::Handler Note(std::string what) {
    return [this, what](PointerEventData&) { seen.push_back(what); };
  }
};

// Get adds a listener the first time and returns the same one afterwards. The target passed in is
// stored only when the current one is missing or destroyed, so a second caller can't redirect a
// relay already in use.
TEST_F(Listener, GetKeepsALiveTargetAndTakesOneOnlyWhenThereIsNone) {
  auto go = Child("Button");
  auto first = Child("First");
  auto second = Child("Second");
  EXPECT_THROW(PointerEventListener::Get(nullptr), NullReferenceError);

  auto l = PointerEventListener::Get(go);
  EXPECT_FALSE(l->passTarget);
  EXPECT_TRUE(l->passEvents);
  EXPECT_EQ(PointerEventListener::Get(go, first), l);
  EXPECT_EQ(l->passTarget, first);
  PointerEventListener::Get(go, second);  // a live target is not taken over
  EXPECT_EQ(l->passTarget, first);
  PointerEventListener::Get(go);  // nor cleared
  EXPECT_EQ(l->passTarget, first);

  // Destroyed at once, so the stored reference already reads as empty at the next Get.
  engine::Object::DestroyImmediate(first);
  PointerEventListener::Get(go, second);  // a dead one is replaced
  EXPECT_EQ(l->passTarget, second);

  auto deep = Child("Deep", Child("Row", go));
  // A lookup that finds nothing returns null and leaves no listener on the objects it passed.
  EXPECT_EQ(PointerEventListener::GetByPath(go->transform(), "Missing"), nullptr);
  EXPECT_FALSE(go->transform()->Find("Row")->gameObject()->GetComponent<PointerEventListener>());
  // Deep is a grandchild under Row, yet its bare name finds it: the search goes below the direct
  // children.
  auto byPath = PointerEventListener::GetByPath(go->transform(), "Deep", second);
  ASSERT_TRUE(byPath);
  EXPECT_EQ(byPath->gameObject(), deep);
  EXPECT_EQ(byPath->passTarget, second);
}

TEST_F(Listener, HandlersRunBeforeTheRelayWhichGoesUpFromTheTarget) {
  auto panel = Child("Panel");
  auto panelListener = PointerEventListener::Get(panel);
  panelListener->AddClickHandler(Note("panel click"));
  panelListener->AddDownHandler(Note("panel down"));
  auto inner = Child("Inner", panel);  // no handlers: the dispatch climbs to the panel

  auto button = Touchable("Button");
  // Touchable() made the listener without a target, so this second Get can still set one.
  PointerEventListener::Get(button->gameObject(), inner);
  button->AddDownHandler(Note("down"));
  button->AddUpHandler(Note("up"));
  button->AddClickHandler(Note("click"));
  EventSystem::Click(button->gameObject());
  // A click is a press, a release and a click. The press notes "down", then climbs from Inner to
  // the panel for "panel down". The release notes only "up", because the panel has no handler for
  // it. The click goes the same way as the press.
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "panel down", "up", "click", "panel click"}));

  seen.clear();
  button->passEvents = false;  // the handlers still run
  EventSystem::Click(button->gameObject());
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));

  seen.clear();
  button->passEvents = true;
  // Inner is a child of the panel and goes with it, which leaves the button with a destroyed
  // target.
  engine::Object::DestroyImmediate(panel);  // a dead target is skipped
  EXPECT_NO_THROW(EventSystem::Click(button->gameObject()));
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));
}

// A notes "a" and relays to B, which notes "b" and relays back to A. A's handlers run a second
// time, but A doesn't relay again from inside its own relay, so the round ends at a, b, a instead
// of recursing without end.
TEST_F(Listener, ListenersRelayingToEachOtherStopAfterOneRound) {
  auto a = Touchable("A");
  auto b = Touchable("B");
  a->AddDownHandler(Note("a"));
  b->AddDownHandler(Note("b"));
  a->passTarget = b->gameObject();
  b->passTarget = a->gameObject();
  PointerEventData data;
  EventSystem::PointerDown(a->gameObject(), data);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(Listener, OnlyThePressingPointersReleaseEndsThePress) {
  auto l = Touchable("Pad");
  // Builds the data of one pointer. The tests below tell two fingers apart by nothing but this id.
  auto event = [](int id) {
    PointerEventData e;
    e.pointerId = id;
    return e;
  };
  PointerEventData down0 = event(0), down1 = event(1), up1 = event(1), up0 = event(0);
  l->OnPointerDown(down0);
  // The press belongs to pointer 0, which came first. The second finger neither takes it over nor
  // ends it when lifted.
  l->OnPointerDown(down1);
  l->OnPointerUp(up1);
  EXPECT_TRUE(l->IsPressed());
  l->OnPointerUp(up0);
  EXPECT_FALSE(l->IsPressed());

  // Pointer 0 has let go, so pointer 1 can now own a press.
  l->OnPointerDown(down1);
  l->SetEnabled(false);  // its release will never come
  EXPECT_FALSE(l->IsPressed());
}

// Each event works through the handlers as they stood when it began. In the first click "once"
// removes itself and adds the counter, yet "always" still runs and the counter stays at 0. The
// second click runs "always" and the counter, which reaches 1.
TEST_F(Listener, HandlersChangedWhileRunningApplyFromTheNextEvent) {
  auto l = Touchable("Button");
  int later = 0;
  // Declared before the handler because its id is known only after AddClickHandler returns, and
  // the lambda needs it to remove itself. The capture by reference picks up the later value.
  int self = 0;
  self = l->AddClickHandler([&](PointerEventData&) {
    seen.push_back("once");
    l->RemoveClickHandler(self);
    l->AddClickHandler([&](PointerEventData&) { ++later; });
  });
  l->AddClickHandler(Note("always"));
  EventSystem::Click(l->gameObject());
  EXPECT_EQ(seen, (std::vector<std::string>{"once", "always"}));
  EXPECT_EQ(later, 0);
  EventSystem::Click(l->gameObject());
  EXPECT_EQ(seen, (std::vector<std::string>{"once", "always", "always"}));
  EXPECT_EQ(later, 1);
}

TEST_F(Listener, DragsOnATouchableChildScrollTheParentFromTheFirstMove) {
  Ref<engine::GameObject> view;
  auto scroll = HorizontalScroll<engine::ScrollRect>(view);
  auto content = scroll->content;

  auto row = Touchable("Row", content->gameObject());
  // The row's listener receives the drag itself, and its target is what carries the drag on to the
  // scroll view.
  PointerEventListener::Get(row->gameObject(), view);
  row->AddDragHandler(Note("drag"));
  // Under the threshold, but the listener cleared it: the drag begins at once.
  ASSERT_GT(EventSystem::dragThreshold, 4.0f);
  EventSystem::Drag(row->gameObject(), {0, 0}, {-4, 0}, 1);
  EXPECT_EQ(seen, std::vector<std::string>{"drag"});
  EXPECT_EQ(content->anchoredPosition(), engine::Vector2(-104, -50));
  EXPECT_FALSE(scroll->dragging());  // the end of the drag reached it too

  // A plain element keeps the threshold: the same short move is no drag.
  auto plain = Child("Plain", view);
  // A handler without a listener, so nothing clears the threshold for it. A move of 4 pixels gives
  // no OnDrag, and one of 40 in a single step gives exactly one.
  struct Drags : engine::Behaviour, engine::IDragHandler {
    int count = 0;
    void OnDrag(PointerEventData&) override { ++count; }
  };
  auto drags = plain->AddComponent<Drags>();
  EventSystem::Drag(plain, {0, 0}, {-4, 0}, 1);
  EXPECT_EQ(drags->count, 0);
  EventSystem::Drag(plain, {0, 0}, {-40, 0}, 1);
  EXPECT_EQ(drags->count, 1);
}

TEST_F(Listener, ClickRelayPassesClicksOnly) {
  auto panel = Child("Panel");
  auto panelListener = PointerEventListener::Get(panel);
  panelListener->AddClickHandler(Note("click"));
  // Present only to show that the press, which is also part of a click, isn't passed on.
  panelListener->AddDownHandler(Note("down"));
  auto go = Child("Relay");
  go->AddComponent<engine::Image>();
  auto relay = go->AddComponent<ClickRelay>();
  EventSystem::Click(go);  // no target: nothing
  relay->clickTarget = panel;
  EventSystem::Click(go);
  EXPECT_EQ(seen, std::vector<std::string>{"click"});
}

// A prefab names the relay's target as a path from its own object; each instance passes clicks to its own.
TEST_F(Listener, ClickRelayTakesItsTargetFromItsPrefab) {
  // The component types must be registered before the prefab is parsed, as it refers to them by
  // name.
  engine::RegisterUiComponents();
  RegisterInterfaceComponents();
  // The path starts at the object that holds the relay: from Caption, ".." leads to Picker and
  // "Target" down to its other child.
  auto asset = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Picker",
      "components": [{"type": "RectTransform"}],
      "children": [{"name": "Target", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                   {"name": "Caption", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                      {"type": "ClickRelay", "fields": {"clickTarget": "../Target"}}]}]}})",
                                              "picker.prefab");
  ASSERT_NE(asset, nullptr);
  auto first = asset->Instantiate(canvas->transform());
  auto second = asset->Instantiate(canvas->transform());
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  const auto child = [](const Ref<engine::GameObject>& root, const char* name) {
    return root->transform()->Find(name)->gameObject();
  };
  PointerEventListener::Get(child(first[0], "Target"))->AddClickHandler(Note("first"));
  PointerEventListener::Get(child(second[0], "Target"))->AddClickHandler(Note("second"));
  // The second instance is clicked first, so if both captions led to the same target, the list
  // could not read second, first.
  EventSystem::Click(child(second[0], "Caption"));
  EventSystem::Click(child(first[0], "Caption"));
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "first"}));

  // A copy of an instance passes to its own target, and a relay aimed outside its tree keeps that target.
  auto outside = Child("Outside");
  PointerEventListener::Get(outside)->AddClickHandler(Note("outside"));
  Child("Away", first[0])->AddComponent<ClickRelay>()->clickTarget = outside;
  // Copied after Away was added, so the copy has both kinds of relay: Caption's target lies inside
  // the copied tree and is remapped, Away's lies outside and is kept.
  auto third = engine::Object::Instantiate(first[0], canvas->transform());
  PointerEventListener::Get(child(third, "Target"))->AddClickHandler(Note("third"));
  seen.clear();
  EventSystem::Click(child(third, "Caption"));
  ASSERT_TRUE(child(third, "Away")->GetComponent<ClickRelay>());
  EXPECT_EQ(child(third, "Away")->GetComponent<ClickRelay>()->clickTarget, outside);
  EXPECT_EQ(child(third, "Caption")->GetComponent<ClickRelay>()->clickTarget, child(third, "Target"));
  // The handler "first" on the copied Target doesn't come along, or it would be noted here too.
  EXPECT_EQ(seen, (std::vector<std::string>{"third"}));
}

}  // namespace
}  // namespace kestrel::ui::testing
