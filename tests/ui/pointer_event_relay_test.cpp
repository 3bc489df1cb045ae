/*
 * Checks a relay that offers pointer events as callbacks others can subscribe to, and that adds a
 * long press timed by the frames. The fixture subscribes to five of them and writes each call into
 * seen, so a test feeds events to the relay by hand, lets frames pass and compares the list. The
 * last test covers the relay's life: one per object, callbacks against trigger entries, and the
 * notice sent on removal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "ui/PointerEventRelay.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

class PointerEventRelayTest : public UiTestBase {
 protected:
  // The target is declared before the relay, and must stay so: members are initialised in that
  // order and the relay is fetched from the target.
  PointerEventRelayTest() : target(Child("Target")), relay(PointerEventRelay::Get(target)) {
    relay->onDown().AddListener([this](engine::Ref<engine::GameObject> go) { Note("down", go); });
    relay->onUp().AddListener([this](engine::Ref<engine::GameObject> go) { Note("up", go); });
    relay->onClick().AddListener([this](engine::Ref<engine::GameObject> go) { Note("click", go); });
    // The notes expected below read "long", so the long press is raised with null data.
    relay->onLongPress().AddListener([this](engine::PointerEventData* d) { seen.push_back(d ? "long+data" : "long"); });
    relay->onBeginDrag().AddListener([this](engine::PointerEventData* d) {
      seen.push_back(d && d->position.x == 5 ? "begin(5)" : "begin?");
    });
  }
  // A callback that reports another object gets a "?" after its note, which fails the comparison.
  void Note(const char* what, const engine::Ref<engine::GameObject>& go) {
    seen.push_back(go == target ? what : std::string(what) + "?");
  }
  engine::Ref<engine::GameObject> target;
  engine::Ref<PointerEventRelay> relay;
  std::vector<std::string> seen;
  engine::PointerEventData data;
};

TEST_F(PointerEventRelayTest, AHeldPressFiresTheLongPressOnceThenUpAndClick) {
  relay->OnPointerDown(data);
  // The press is held for 0.2 + 0.2 + 0.5 = 0.9 seconds. Nothing fires at 0.2, and the whole hold
  // gives one "long". The release and the click still follow it.
  Frame(0.2);
  EXPECT_EQ(seen, std::vector<std::string>{"down"});
  Frame(0.2);
  Frame(0.5);
  relay->OnPointerUp(data);
  relay->OnPointerClick(data);
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "long", "up", "click"}));
}

TEST_F(PointerEventRelayTest, ADragBeforeTheDeadlineDisarmsTheLongPressAndCarriesItsData) {
  relay->OnPointerDown(data);
  Frame(0.2);
  data.position = {5, 0};
  relay->OnBeginDrag(data);
  // One more second would be ample for the long press, had the drag not called it off.
  Frame(1.0);
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "begin(5)"}));
  int drags = 0;
  relay->onDrag().AddListener([&](engine::PointerEventData*) { ++drags; });
  relay->OnDrag(data);
  relay->OnDrag(data);
  EXPECT_EQ(drags, 2) << "a handler added later hears every later drag";
}

TEST_F(PointerEventRelayTest, GetIsOncePerObjectAndDestroyNotifiesFirst) {
  EXPECT_EQ(PointerEventRelay::Get(target), relay);
  EXPECT_EQ(target->GetComponents<PointerEventRelay>().size(), 1u);
  int triggered = 0;
  // Both entries raise the same counter. The fixture uses onClick, so the click entry is passed
  // over; nobody uses a drop callback, so the drop entry runs.
  relay->triggers.push_back({engine::EventTriggerType::PointerClick, {}});
  relay->triggers.back().callback.AddListener([&](engine::BaseEventData&) { ++triggered; });
  relay->triggers.push_back({engine::EventTriggerType::Drop, {}});
  relay->triggers.back().callback.AddListener([&](engine::BaseEventData&) { ++triggered; });
  relay->OnPointerClick(data);
  EXPECT_EQ(triggered, 0) << "the relay's own callbacks replace the entries";
  relay->OnDrop(data);
  EXPECT_EQ(triggered, 1) << "the other callbacks keep them";

  bool enterRaised = false;
  relay->OnPointerEnter(data);  // never accessed: nothing to raise, nothing made
  int clicksAtDestroy = -1;
  relay->onDestroy().AddListener([&](engine::PointerEventData* d) {
    clicksAtDestroy = relay->onClick().listenerCount();
    // The flag would turn true if onDestroy came with data; it is raised with null.
    enterRaised = d != nullptr;
  });
  PointerEventRelay::Remove(target->transform().get());
  Frame();
  EXPECT_FALSE(relay);
  EXPECT_EQ(clicksAtDestroy, 1) << "onDestroy runs before the handlers are dropped";
  EXPECT_FALSE(enterRaised);
  PointerEventRelay::Remove(target->transform().get());  // no relay: nothing
  // A relay made after the removal starts empty and has none of the fixture's handlers.
  auto fresh = PointerEventRelay::Get(target);
  EXPECT_EQ(fresh->onClick().listenerCount(), 0);
}

}  // namespace
}  // namespace kestrel::ui::testing
