// The drag rotator under synthetic pointer input on a manual clock, and the touch helpers.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Quaternion.h"
#include "engine/ui/EventSystem.h"
#include "ui/PointerEventRelay.h"
#include "ui/preview/DragRotator.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// Feeds a DragRotator through two channels: begin and end events go to the relay on the drag area,
// while positions, buttons and touches are set in the static engine::Input. Begin and End change
// the rotator's state, and LateUpdate does the turning, so a test sets its input first and then
// steps. Calls to LateUpdate without a Frame between them happen at the same instant, which
// separates per-call effects from timed ones. The input is reset before and after each test
// because it is shared by all of them.
class DragRotatorTest : public UiTestBase {
 protected:
  DragRotatorTest() {
    engine::Input::Reset();
    area = Child("DragArea");
    model = engine::GameObject::Create("Model");
    rotator.Attach(area, model->transform());
  }
  ~DragRotatorTest() override { engine::Input::Reset(); }
  void Begin() {
    engine::PointerEventData e;
    // The event itself stays at its defaults. The drag distance comes from the mouse position in
    // engine::Input.
    PointerEventRelay::Get(area)->OnBeginDrag(e);
  }
  void End() {
    engine::PointerEventData e;
    PointerEventRelay::Get(area)->OnEndDrag(e);
  }
  void OneTouch() { engine::Input::SetTouches({engine::Touch{}}); }
  // Angles read back between 0 and 360, so a turn of -20 degrees shows as 340.
  float Yaw() const { return model->transform()->eulerAngles().y; }

  engine::Ref<engine::GameObject> area;
  engine::Ref<engine::GameObject> model;
  DragRotator rotator;
};

TEST_F(DragRotatorTest, FortyPixelsAcrossAtDivisorTwoTurnTwentyDegreesAboutDown) {
  rotator.SetDragParams(false, 2, 0, 3);
  // The position has to be set before Begin, as the drag is measured from here.
  engine::Input::SetMousePosition({100, 50, 0});
  Begin();
  engine::Input::SetMousePosition({140, 50, 0});
  rotator.LateUpdate();
  EXPECT_FLOAT_EQ(Yaw(), 0) << "no touch: a mouse drag turns nothing";
  OneTouch();
  // The step without a touch did not use up the movement: the same 40 pixels, divided by 2, now
  // give the 20 degrees.
  rotator.LateUpdate();
  // About the world down axis: the yaw goes negative, i.e. 340 degrees.
  EXPECT_NEAR(Yaw(), 340, 1e-3);

  // Mostly vertical movement with vertical drag off turns nothing.
  engine::Input::SetMousePosition({142, 150, 0});
  // The move is 2 pixels across and 100 up. The 2 pixels alone would be worth one degree, but the
  // yaw stays at 340.
  rotator.LateUpdate();
  EXPECT_NEAR(Yaw(), 340, 1e-3);
  EXPECT_NEAR(model->transform()->eulerAngles().x, 0, 1e-3);
}

TEST_F(DragRotatorTest, DisabledDragsAreIgnoredAndDisablingMidDragDoesNotStopIt) {
  rotator.SetEnabled(false);
  Begin();
  EXPECT_FALSE(rotator.dragging);
  rotator.SetEnabled(true);
  Begin();
  // The enabled flag matters when a drag begins. A drag already running continues, and its end is
  // still handled while disabled, which also starts the leveling.
  rotator.SetEnabled(false);
  EXPECT_TRUE(rotator.dragging);
  End();
  EXPECT_FALSE(rotator.dragging);
  EXPECT_TRUE(rotator.leveling);
}

TEST_F(DragRotatorTest, ResetEasesForASecondThenSnapsTheTargetButNotTheAlternate) {
  engine::Ref<engine::GameObject> pivot = engine::GameObject::Create("Pivot");
  rotator.SetAutoTarget(pivot->transform());
  // The first argument picks what is turned: false the model, true the alternate set by
  // SetAutoTarget.
  rotator.StartReset(false, {0, 90, 0}, 0.5f);
  // Two steps of 0.25 seconds stop halfway through the second, so the reset is still pending.
  for (int i = 0; i < 2; ++i) {
    Frame(0.25);
    rotator.LateUpdate();
  }
  EXPECT_TRUE(rotator.resetPending);
  EXPECT_GT(Yaw(), 0);
  EXPECT_LT(Yaw(), 89);
  // Three more steps bring the total to 1.25 seconds, past the end of the reset.
  for (int i = 0; i < 3; ++i) {
    Frame(0.25);
    rotator.LateUpdate();
  }
  EXPECT_FALSE(rotator.resetPending);
  EXPECT_NEAR(Yaw(), 90, 1e-3) << "snapped";
  EXPECT_TRUE(rotator.leveling) << "leveling stays on";

  rotator.StartReset(true, {0, 45, 0}, 0.5f);
  for (int i = 0; i < 5; ++i) {
    Frame(0.25);
    rotator.LateUpdate();
  }
  EXPECT_FALSE(rotator.resetPending);
  const float pivotYaw = pivot->transform()->eulerAngles().y;
  EXPECT_GT(pivotYaw, 0);
  // The bound of 44 lies below the requested 45, so a snap at the end would fail here.
  EXPECT_LT(pivotYaw, 44) << "the alternate is eased, never snapped";
}

TEST_F(DragRotatorTest, AutoRotationUntilADragAndInertiaOnlyFromAnInputInTheFlickWindow) {
  engine::Ref<engine::GameObject> pivot = engine::GameObject::Create("Pivot");
  rotator.SetAutoTarget(pivot->transform());
  rotator.SetAutoRotate(true, 0.3f);
  // Sixty calls of 0.3 degrees make 18. No Frame runs in between, so the rotation counts calls and
  // not time.
  for (int i = 0; i < 60; ++i) rotator.LateUpdate();
  EXPECT_NEAR(pivot->transform()->eulerAngles().y, 18, 1e-2) << "0.3 degrees a frame";
  Begin();
  rotator.LateUpdate();
  EXPECT_NEAR(pivot->transform()->eulerAngles().y, 18, 1e-2) << "a drag stops it";

  rotator.inertiaFactor = 2;
  OneTouch();
  End();  // press and release in the same instant: inside the flick window
  // An input of 1.5 times the factor 2 gives a speed of 3, and one step turns the model by 3
  // degrees.
  rotator.SetInertiaInput(1.5f, 0);
  rotator.LateUpdate();
  EXPECT_NEAR(rotator.angularSpeed, 3, 1e-6);
  EXPECT_NEAR(model->transform()->localEulerAngles().y, 3, 1e-3);

  EXPECT_TRUE(rotator.inertiaActive);
  // The clock has not moved since the last step, so the speed keeps its value.
  rotator.LateUpdate();
  EXPECT_NEAR(rotator.angularSpeed, 3, 1e-6) << "no decay without a frame";

  // Without an input (and no speed left) the first step after the release stops it.
  rotator.StopInertia();
  Begin();
  End();
  rotator.LateUpdate();
  EXPECT_FALSE(rotator.inertiaActive);
  // A slow release (longer than the flick window) stops it even with an input.
  Begin();
  Frame(0.25);
  End();
  // With an input present, the late release is the one thing left that can stop the inertia.
  rotator.inertiaInput = 1;
  rotator.LateUpdate();
  EXPECT_FALSE(rotator.inertiaActive) << "outside the flick window";
  EXPECT_EQ(rotator.angularSpeed, 0);
}

TEST_F(DragRotatorTest, DetachForgetsTheAreaAndTouchHelpers) {
  // Detaching drops the target and also cuts the link to the area, so the Begin below no longer
  // reaches the rotator.
  rotator.Detach(area);
  EXPECT_FALSE(rotator.target);
  Begin();
  EXPECT_FALSE(rotator.dragging);

  EXPECT_EQ(TouchInput::IsPointerActive(false), 0);
  engine::Input::SetMouseButton(0, true);
  EXPECT_EQ(TouchInput::IsPointerActive(false), 1);
  // A release still counts as active for the rest of its frame. It takes the Frame below to bring
  // the answer back to 0.
  engine::Input::SetMouseButton(0, false);
  EXPECT_EQ(TouchInput::IsPointerActive(false), 1) << "released this frame";
  Frame();
  EXPECT_EQ(TouchInput::IsPointerActive(false), 0);
  OneTouch();
  EXPECT_EQ(TouchInput::IsPointerActive(true), 1);
  EXPECT_EQ(TouchInput::GetTouchCount(), 1);
}

}  // namespace
}  // namespace kestrel::ui::testing
