/*
 * Feeds pointer events straight into two touch pads, and key states into the debug hotkeys,
 * without a real input system. The multi-finger pad collects events in a list of touches and turns
 * them into deltas when UpdateTouches runs, so those tests call it by hand. The single-finger pad
 * computes its delta inside the drag call and clears it in a later frame. The hotkeys read the
 * global input state, which their test resets before and after.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "ui/framework/SingleTouchPad.h"
#include "ui/framework/TouchPad.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::PointerEventData;
using engine::Vector2;

class Pad : public UiTestBase {
 protected:
  Pad() : pad(Child("Pad")->AddComponent<TouchPad>()) {}
  // Fills in just the pointer ID and position and calls the given handler directly; the other
  // event fields keep their defaults.
  void Send(void (TouchPad::*entry)(PointerEventData&), int id, Vector2 p) {
    PointerEventData e;
    e.pointerId = id;
    e.position = p;
    (pad.get()->*entry)(e);
  }
  void Down(int id, Vector2 p) { Send(&TouchPad::OnPointerDown, id, p); }
  void Drag(int id, Vector2 p) { Send(&TouchPad::OnDrag, id, p); }
  void Up(int id, Vector2 p) { Send(&TouchPad::OnPointerUp, id, p); }
  engine::Ref<TouchPad> pad;
};

TEST_F(Pad, TheLaterFingerStaysWhenTheFirstLiftsAndAFifthIsIgnored) {
  EXPECT_FALSE(pad->GetLatestPosition());
  Down(1, {10, 10});
  Down(2, {50, 50});
  Up(1, {10, 10});
  ASSERT_EQ(pad->Touches().Count(), 1);
  EXPECT_EQ(pad->Touches().begin()->pointerId, 2) << "moved to index 0";
  EXPECT_EQ(pad->GetLatestPosition(), Vector2(50, 50));

  // Finger 2 is still tracked, so 3, 4 and 5 bring the list to its limit of four.
  Down(3, {0, 0});
  Down(4, {0, 0});
  Down(5, {0, 0});
  EXPECT_TRUE(pad->Touches().IsFull());
  Down(6, {0, 0});  // a fifth finger
  Drag(6, {99, 99});
  Up(6, {99, 99});
  EXPECT_EQ(pad->Touches().Count(), 4);
  // The latest tracked finger is 5, at the origin. Had finger 6 been taken in, this would read
  // (99, 99).
  EXPECT_EQ(pad->GetLatestPosition(), Vector2(0, 0));
  Down(2, {70, 70});  // already tracked: nothing
  EXPECT_EQ(pad->Touches().Count(), 4);
}

TEST_F(Pad, DeltasArePerUpdateAndTheDragStartsInOneUpdateOnly) {
  Down(1, {0, 0});
  pad->UpdateTouches();
  EXPECT_FALSE(pad->DragStarted()) << "a press without movement";
  Drag(1, {3, 0});
  // The delta runs from the position at the previous update, (0, 0), to the latest one, (10, 4).
  // Measured from the drag before, it would be (7, 4).
  Drag(1, {10, 4});  // two drags, one delta
  pad->UpdateTouches();
  EXPECT_TRUE(pad->DragStarted());
  EXPECT_EQ(pad->GetMaxDelta(), Vector2(10, 4));
  Drag(1, {12, 4});
  pad->UpdateTouches();
  EXPECT_FALSE(pad->DragStarted());
  // From (10, 4) at the last update to (12, 4) now.
  EXPECT_EQ(pad->GetMaxDelta(), Vector2(2, 0));

  Down(2, {100, 100});
  // Finger 1 rests during this update while finger 2 moves 10 to the left of its press point. The
  // larger movement wins by size and keeps its sign.
  Drag(2, {90, 100});
  pad->UpdateTouches();
  EXPECT_TRUE(pad->DragStarted()) << "a new press starts a new drag";
  EXPECT_EQ(pad->GetMaxDelta(), Vector2(-10, 0)) << "the largest of this update";
}

TEST_F(Pad, WithoutATouchTheUpdateKeepsThePulseAndTheReadsAreZero) {
  Down(1, {4, 4});
  Drag(1, {9, 4});
  pad->UpdateTouches();
  ASSERT_TRUE(pad->DragStarted());
  Up(1, {9, 4});
  // An update without touches leaves the drag flag as it was, so a caller can't conclude from the
  // flag alone that a finger is down.
  pad->UpdateTouches();
  EXPECT_TRUE(pad->DragStarted()) << "no active touch: the pulse stays";
  EXPECT_EQ(pad->GetMaxDelta(), Vector2(0, 0));
  EXPECT_EQ(pad->GetFirstTouchPosition(), Vector2(0, 0));
  Down(2, {20, 30});
  Drag(2, {25, 35});
  EXPECT_EQ(pad->GetFirstTouchPosition(), Vector2(20, 30)) << "where it went down, not where it is";
}

TEST_F(Pad, DisablingDropsEveryPointer) {
  Down(1, {0, 0});
  Down(2, {5, 5});
  pad->SetEnabled(false);
  EXPECT_TRUE(pad->Touches().IsEmpty());
  pad->SetEnabled(true);
  // Finger 1 lost its record when the pad was disabled. Its drags are ignored after enabling,
  // since only a new press starts tracking.
  Drag(1, {40, 40});
  pad->UpdateTouches();
  EXPECT_EQ(pad->GetMaxDelta(), Vector2(0, 0));
  EXPECT_FALSE(pad->GetLatestPosition());
}

TEST(TouchListTest, RecordsCompareByIdAndPressTime) {
  // A capacity of 0 selects the default size instead of making a list that can hold nothing.
  TouchList list(0);
  EXPECT_EQ(list.Capacity(), TouchList::kDefaultCapacity);
  TouchRecord a, b;
  EXPECT_FALSE(TouchRecordComparer::Equals(a, b)) << "free records are never equal";
  a.pointerId = b.pointerId = 3;
  a.startTime = 2;
  // Equality looks at the pointer ID and ignores the differing start times; Compare then puts the
  // later press last.
  EXPECT_TRUE(TouchRecordComparer::Equals(a, b));
  EXPECT_EQ(TouchRecordComparer::Compare(a, b), 1);
  EXPECT_EQ(TouchRecordComparer::Compare(b, a), -1);
}

// Covers the pad that follows a single pointer. Its fields are public, and the tests read them
// right after each event.
class OneFinger : public UiTestBase {
 protected:
  OneFinger() : pad(Child("OnePad")->AddComponent<SingleTouchPad>()) {}
  void Send(void (SingleTouchPad::*entry)(PointerEventData&), int id, Vector2 p) {
    PointerEventData e;
    e.pointerId = id;
    e.position = p;
    (pad.get()->*entry)(e);
  }
  engine::Ref<SingleTouchPad> pad;
};

TEST_F(OneFinger, DeltasFollowTheTrackedFingerWithinAFrameAndResetWithoutMovement) {
  Send(&SingleTouchPad::OnPointerDown, 3, {100, 100});
  EXPECT_TRUE(pad->pressed);
  Send(&SingleTouchPad::OnDrag, 3, {100, 100});
  EXPECT_EQ(pad->delta, Vector2(0, 0)) << "the first drag only records the position";
  Send(&SingleTouchPad::OnDrag, 3, {110, 95});
  // From (100, 100) to (110, 95).
  EXPECT_EQ(pad->delta, Vector2(10, -5));
  Send(&SingleTouchPad::OnDrag, 4, {500, 500});
  EXPECT_EQ(pad->delta, Vector2(10, -5)) << "another finger changes nothing";
  EXPECT_EQ(pad->lastPosition, Vector2(110, 95));
  // Clearing takes two frames: the first still counts the drags made before it, and the second
  // finds none since and sets the delta to zero.
  Frame();
  EXPECT_EQ(pad->delta, Vector2(10, -5)) << "it moved this frame: the delta stands";
  Frame();
  EXPECT_EQ(pad->delta, Vector2(0, 0)) << "no drag since the previous frame";

  Send(&SingleTouchPad::OnPointerUp, 3, {110, 95});
  EXPECT_FALSE(pad->pressed);
  EXPECT_FALSE(pad->pointerId);
  // Finger 4 is taken over without a press. Its first drag only records (10, 10), so the delta
  // doesn't jump from the old finger's last position at (110, 95).
  Send(&SingleTouchPad::OnDrag, 4, {10, 10});
  Send(&SingleTouchPad::OnDrag, 4, {12, 10});
  EXPECT_EQ(pad->delta, Vector2(2, 0)) << "released: any finger is taken";
  pad->SetEnabled(false);
  EXPECT_EQ(pad->delta, Vector2(0, 0));
  EXPECT_EQ(pad->lastPosition, Vector2(0, 0));
}

TEST_F(OneFinger, TheFilterDecidesForEventsThatAreNotDragsAndTheButtonRunsTheAction) {
  PointerEventData e;
  // Without a filter, an event that is not a drag is refused.
  EXPECT_FALSE(pad->AcceptsEvent(e));
  pad->filter = [](const PointerEventData& ev) { return ev.pointerId == 7; };
  e.pointerId = 7;
  EXPECT_TRUE(pad->AcceptsEvent(e));
  e.pointerId = 8;
  EXPECT_FALSE(pad->AcceptsEvent(e));
  // Pointer 8 was just refused by the filter; a drag is accepted without regard to it.
  e.dragging = true;
  EXPECT_TRUE(pad->AcceptsEvent(e));

  auto go = Child("WithButton");
  // Inactive while the component is added, so that its wake-up waits until the button and the
  // action are set. On an active object it would run first and find no button to connect to.
  go->SetActive(false);
  auto withButton = go->AddComponent<SingleTouchPad>();
  withButton->button = Child("Button")->AddComponent<engine::Button>();
  int clicks = 0;
  withButton->clickAction = [&] { ++clicks; };
  go->SetActive(true);  // awake: the button's click runs the action
  withButton->button->onClick.Invoke();
  EXPECT_EQ(clicks, 1);
}

TEST(DebugHotkeysTest, AKeyRunsItsActionOnlyWhileTIsHeldAndTheNewestRegistryIsDriven) {
  engine::Input::Reset();
  int a = 0;
  // Created before the inner registry, so Tick drives the inner one for as long as that exists.
  DebugHotkeys first;
  {
    DebugHotkeys hotkeys;
    hotkeys.Register(97, 0, [&] { ++a; });
    engine::Input::SetKey(97, true);
    DebugHotkeys::Tick();
    EXPECT_EQ(a, 0) << "T is not held";
    // Lets go of the key and presses it again with T down, because the action runs on the key
    // going down, not on its being held.
    engine::Input::SetKey(97, false);
    engine::Input::SetKey(DebugHotkeys::kHoldKey, true);
    engine::Input::SetKey(97, true);
    DebugHotkeys::Tick();
    EXPECT_EQ(a, 1);
    hotkeys.Clear();
    // Both keys still count as pressed, so the unchanged count shows that Clear removed the
    // action.
    DebugHotkeys::Tick();
    EXPECT_EQ(a, 1);
  }
  DebugHotkeys::Tick();  // the newest one is gone: nothing is driven
  first.Register(97, 0, [&] { a += 10; });
  // Update drives this registry directly, whichever one Tick would choose, and adds 10 to the 1
  // from before.
  first.Update();
  EXPECT_EQ(a, 11) << "the key went down this frame";
  engine::Input::Reset();
}

}  // namespace
}  // namespace kestrel::ui::testing
