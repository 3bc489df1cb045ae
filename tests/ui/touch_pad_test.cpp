#include <gtest/gtest.h>

#include "ui/framework/TouchPad.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::PointerEventData;
using engine::Vector2;

class Pad : public UiTestBase {
 protected:
  Pad() : pad(Child("Pad")->AddComponent<TouchPad>()) {}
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

  Down(3, {0, 0});
  Down(4, {0, 0});
  Down(5, {0, 0});
  EXPECT_TRUE(pad->Touches().IsFull());
  Down(6, {0, 0});  // a fifth finger
  Drag(6, {99, 99});
  Up(6, {99, 99});
  EXPECT_EQ(pad->Touches().Count(), 4);
  EXPECT_EQ(pad->GetLatestPosition(), Vector2(0, 0));
  Down(2, {70, 70});  // already tracked: nothing
  EXPECT_EQ(pad->Touches().Count(), 4);
}

TEST_F(Pad, DeltasArePerUpdateAndTheDragStartsInOneUpdateOnly) {
  Down(1, {0, 0});
  pad->UpdateTouches();
  EXPECT_FALSE(pad->DragStarted()) << "a press without movement";
  Drag(1, {3, 0});
  Drag(1, {10, 4});  // two drags, one delta
  pad->UpdateTouches();
  EXPECT_TRUE(pad->DragStarted());
  EXPECT_EQ(pad->GetMaxDelta(), Vector2(10, 4));
  Drag(1, {12, 4});
  pad->UpdateTouches();
  EXPECT_FALSE(pad->DragStarted());
  EXPECT_EQ(pad->GetMaxDelta(), Vector2(2, 0));

  Down(2, {100, 100});
  Drag(2, {90, 100});
  pad->UpdateTouches();
  EXPECT_TRUE(pad->DragStarted()) << "a new press starts a new drag";
  EXPECT_EQ(pad->GetMaxDelta(), Vector2(-10, 0)) << "the largest of this update";
}

TEST_F(Pad, DisablingDropsEveryPointer) {
  Down(1, {0, 0});
  Down(2, {5, 5});
  pad->SetEnabled(false);
  EXPECT_TRUE(pad->Touches().IsEmpty());
  pad->SetEnabled(true);
  Drag(1, {40, 40});
  pad->UpdateTouches();
  EXPECT_EQ(pad->GetMaxDelta(), Vector2(0, 0));
  EXPECT_FALSE(pad->GetLatestPosition());
}

TEST(TouchListTest, RecordsCompareByIdAndPressTime) {
  TouchList list(0);
  EXPECT_EQ(list.Capacity(), TouchList::kDefaultCapacity);
  TouchRecord a, b;
  EXPECT_FALSE(TouchRecordComparer::Equals(a, b)) << "free records are never equal";
  a.pointerId = b.pointerId = 3;
  a.startTime = 2;
  EXPECT_TRUE(TouchRecordComparer::Equals(a, b));
  EXPECT_EQ(TouchRecordComparer::Compare(a, b), 1);
  EXPECT_EQ(TouchRecordComparer::Compare(b, a), -1);
}

}  // namespace
}  // namespace kestrel::ui::testing
