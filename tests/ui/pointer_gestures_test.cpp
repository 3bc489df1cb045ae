// The fire region's two readers on a real pointer listener: the press
// reporter, and the double tap with its window and its movement limit in
// centimetres.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Screen.h"
#include "support/LogCapture.h"
#include "ui/PointerEventListener.h"
#include "ui/UiTestBase.h"
#include "ui/framework/PointerGestures.h"

namespace kestrel::ui::testing {
namespace {

// A real listener on one element, with events passed to it by hand. The screen's dpi is global, so
// it is read when the fixture is built and put back when it goes.
class PointerGestures : public UiTestBase {
 protected:
  PointerGestures() { listener = PointerEventListener::Get(Child("Region")); }
  ~PointerGestures() override { engine::Screen::SetDpi(previousDpi); }
  // The position is where the pointer is now, and press is where it went down. Their difference is
  // how far it has been dragged.
  engine::PointerEventData At(engine::Vector2 position, engine::Vector2 press) {
    engine::PointerEventData e;
    e.pointerId = 1;
    e.position = position;
    e.pressPosition = press;
    return e;
  }
  engine::Ref<PointerEventListener> listener;
  float previousDpi = engine::Screen::dpi();
};

// The drag has moved to (180, 90), but the value reported is still (100, 50), where the press
// began.
TEST_F(PointerGestures, TheDragAreaReportsThePressThenThePressPositionOnEveryDragStep) {
  TouchDragArea area;
  std::vector<engine::Vector2> seen;
  Handler<float, float> h([&](const float& x, const float& y) { seen.push_back({x, y}); });
  area.AddPositionHandler(h);
  area.Bind(listener);
  // A second Bind to the same listener must not add the handlers again, or each event would be
  // reported twice.
  area.Bind(listener);
  auto down = At({100, 50}, {100, 50});
  listener->OnPointerDown(down);
  auto drag = At({180, 90}, {100, 50});
  listener->OnDrag(drag);
  EXPECT_EQ(seen, (std::vector<engine::Vector2>{{100, 50}, {100, 50}})) << "bound once";

  area.Unbind();
  listener->OnPointerDown(down);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PointerGestures, TwoPressesWithinTheWindowAreOneDoubleTap) {
  DoubleTapDetector tap;
  int taps = 0;
  tap.AddDoubleTapped(Handler<>([&] { ++taps; }));
  tap.Attach(listener, nullptr, nullptr);
  auto down = At({10, 10}, {10, 10});
  listener->OnPointerDown(down);
  EXPECT_EQ(taps, 0) << "a first press at the clock's start is a first tap";
  Frame(0.2);
  listener->OnPointerDown(down);
  EXPECT_EQ(taps, 1);
  Frame(0.1);
  listener->OnPointerDown(down);
  EXPECT_EQ(taps, 1) << "the timer was reset by the double tap";
  Frame(0.3);
  listener->OnPointerDown(down);
  EXPECT_EQ(taps, 1) << "too late: a new first tap";
  Frame(0.1);
  listener->OnPointerDown(down);
  EXPECT_EQ(taps, 2);

  tap.Detach();
  // These two presses are 0.1 seconds apart and would count as a double tap if the detector were
  // still attached.
  Frame(0.1);
  listener->OnPointerDown(down);
  Frame(0.1);
  listener->OnPointerDown(down);
  EXPECT_EQ(taps, 2);
}

TEST_F(PointerGestures, ADragPastTheLimitInCentimetresCancelsTheFirstTap) {
  // An inch is 2.54 cm, so 254 dpi is 100 pixels to the centimetre. A drag of 9 pixels keeps the
  // first tap alive and one of 11 cancels it.
  engine::Screen::SetDpi(254);  // 0.1 cm = 10 px
  for (float distance : {9.0f, 11.0f}) {
    DoubleTapDetector tap;
    int taps = 0;
    tap.AddDoubleTapped(Handler<>([&] { ++taps; }));
    tap.Attach(listener, nullptr, [] { return 0.5f; });
    Frame(1);
    auto down = At({10, 10}, {10, 10});
    listener->OnPointerDown(down);
    auto drag = At({10 + distance, 10}, {10, 10});
    listener->OnDrag(drag);
    Frame(0.1);
    listener->OnPointerDown(down);
    EXPECT_EQ(taps, distance < 10 ? 1 : 0) << distance;
  }
  DoubleTapDetector wide;
  wide.Attach(listener, [] { return 1.0f; }, nullptr);  // 1 cm = 100 px
  Frame(1);
  auto down = At({0, 0}, {0, 0});
  listener->OnPointerDown(down);
  auto drag = At({90, 0}, {0, 0});
  // A drag of 90 pixels is far over the 10 used above but within this detector's own 100, so the
  // first tap still waits.
  listener->OnDrag(drag);
  EXPECT_TRUE(wide.HasPendingTap());
}

TEST_F(PointerGestures, AttachingToNoListenerIsLoggedAndAttachesNothing) {
  kestrel::testing::LogCapture log;
  DoubleTapDetector tap;
  tap.Attach(nullptr, nullptr, nullptr);
  EXPECT_EQ(log.Errors(), 1u);
  engine::PointerEventData e;
  tap.OnDown(e);
  EXPECT_TRUE(tap.HasPendingTap()) << "still usable by hand";
}

}  // namespace
}  // namespace kestrel::ui::testing
