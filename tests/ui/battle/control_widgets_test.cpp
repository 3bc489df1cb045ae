// The battle control view's button record and the press relay its aim and
// lean buttons use, on real listeners and unscaled time.
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "ui/PressRelay.h"
#include "ui/UiTestBase.h"
#include "ui/battle/ControlWidgets.h"

namespace kestrel::ui::testing {
namespace {

class ControlWidgets : public UiTestBase {
 protected:
  bool Shown(const engine::Ref<engine::RectTransform>& r) { return r->transform()->localScale().x > 0.001f; }
  void Press(PointerEventListener& l, double holdSeconds) {
    engine::PointerEventData e;
    l.OnPointerDown(e);
    Frame(holdSeconds);
    l.OnPointerUp(e);
  }
};

TEST_F(ControlWidgets, AButtonShowsOnlyWhileEnabledAndShownAndRunsItsCallbackWhileEnabled) {
  auto root = engine::RectTransform::Of(Child("Button"));
  int runs = 0;
  ControlButton button;
  button.Init(root, [&] { ++runs; });
  button.SetEnabled(false);
  EXPECT_FALSE(Shown(root));
  button.SetShown(false);
  button.Update();
  EXPECT_EQ(runs, 0);
  button.SetEnabled(true);
  EXPECT_FALSE(Shown(root)) << "enabled but not shown";
  button.SetShown(true);
  EXPECT_TRUE(Shown(root));
  button.Update();
  EXPECT_EQ(runs, 1);

  ControlButton rootless;
  kestrel::testing::LogCapture log;
  rootless.SetEnabled(false);
  EXPECT_EQ(log.Count(engine::LogType::Error, ControlButton::kNoRoot), 1u);
  EXPECT_TRUE(rootless.enabled()) << "the flags stay";

  button.background = Child("Back")->AddComponent<engine::Image>();
  button.icon = Child("Icon")->AddComponent<engine::Image>();
  button.Colour(ButtonRole::Highlight);
  EXPECT_EQ(button.background->color(), ControlPalette().currentBackground);
  EXPECT_EQ(button.icon->color(), ControlPalette().currentForeground);
  button.Colour(ButtonRole::Normal);
  EXPECT_EQ(button.background->color(), ControlPalette().switchableBackground);
}

TEST_F(ControlWidgets, TheRelayActsOnPressWhileHeldOrAfterALongPress) {
  auto listener = PointerEventListener::Get(Child("Aim"));
  PressRelay relay(listener);
  int pressed = 0, held = 0, released = 0;
  relay.OnPress.AddListener([&] { ++pressed; });
  relay.OnHoldStart.AddListener([&] { ++held; });
  relay.OnRelease.AddListener([&] { ++released; });

  Press(*listener, 0.5);
  EXPECT_EQ(pressed, 1) << "mode 0: the press alone";
  EXPECT_EQ(released, 0);
  relay.SetMode(1);
  Press(*listener, 0.1);
  EXPECT_EQ(held, 1);
  EXPECT_EQ(released, 1);
  relay.SetMode(2);
  Press(*listener, 0.2);
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(released, 1) << "a short press: no release";
  Press(*listener, 0.5);
  EXPECT_EQ(pressed, 3);
  EXPECT_EQ(released, 2) << "a long press also releases";

  relay.Detach();
  Press(*listener, 0.5);
  EXPECT_EQ(pressed, 3);
  EXPECT_EQ(listener->handlerCount(), 0);
}

}  // namespace
}  // namespace kestrel::ui::testing
