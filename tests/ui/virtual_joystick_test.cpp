/*
 * Feeds pointer events to a virtual joystick and checks the knob, direction, distance, angle and
 * callbacks that result. Offsets are measured from the point where the finger went down, clamped
 * to the background's radius and, if asked, snapped to a number of directions. The fixture builds
 * the stick under an area with a background 200 wide, and small helpers wrap a finger id and
 * position into the event each handler takes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/Graphic.h"
#include "ui/framework/VirtualJoystick.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::PointerEventData;
using engine::Ref;
using engine::Vector2;

// Keeps each distance the stick reports, so tests can check both the values and whether a report
// was made at all.
class RecordingStick final : public VirtualJoystick {
 public:
  std::vector<float> changes;

 protected:
  void OnValueChanged(float distance) override { changes.push_back(distance); }
};

class Joystick : public UiTestBase {
 protected:
  Joystick() {
    auto area = Child("Area");
    auto back = Child("Background", area);
    engine::RectTransform::Of(back)->SetSizeDelta({200, 200});  // radius 100
    auto knobObject = Child("Knob", area);
    // The fields are set before the component wakes, as a prefab has them.
    auto holder = Child("Stick", area);
    // Adding the component to an inactive object delays its waking until SetActive(true), when the
    // three transforms are already assigned.
    holder->SetActive(false);
    stick = holder->AddComponent<RecordingStick>();
    stick->area = area->transform();
    stick->background = back->transform();
    stick->knob = knobObject->transform();
    holder->SetActive(true);
    // Drops reports made during waking, so a test sees only its own.
    stick->changes.clear();
  }
  static PointerEventData At(int id, Vector2 p) {
    PointerEventData e;
    e.pointerId = id;
    e.position = p;
    return e;
  }
  void Down(int id, Vector2 p) {
    auto e = At(id, p);
    stick->OnPointerDown(e);
  }
  void Drag(int id, Vector2 p) {
    auto e = At(id, p);
    stick->OnDrag(e);
  }
  void Up(int id, Vector2 p) {
    auto e = At(id, p);
    stick->OnPointerUp(e);
  }
  Ref<RecordingStick> stick;
};

TEST_F(Joystick, TheKnobFollowsWithinTheRadiusAndASecondFingerTakesOver) {
  ASSERT_FLOAT_EQ(stick->Radius(), 100);
  std::vector<Vector2> released;
  stick->onRelease = [&](Vector2 p) { released.push_back(p); };

  Down(0, {10, 10});
  EXPECT_TRUE(stick->IsPressed());
  EXPECT_EQ(stick->Direction(), Vector2(0, 0)) << "on the press point: the normalized zero vector";
  EXPECT_FLOAT_EQ(stick->Distance(), 0);
  // The press was at (10, 10), so the offset is (30, 40), its length 50 and its direction (0.6,
  // 0.8).
  Drag(0, {40, 50});
  EXPECT_EQ(stick->knob->localPosition(), engine::Vector3(30, 40, 0));
  EXPECT_FLOAT_EQ(stick->Distance(), 50);
  EXPECT_NEAR(stick->Direction().x, 0.6f, 1e-6);
  EXPECT_NEAR(stick->Angle(), std::atan2(40.0f, 30.0f) * 57.29578f, 1e-3);
  // The offset (300, 400) has length 500 and is scaled by 100/500, which puts the knob at (60,
  // 80).
  Drag(0, {310, 410});  // clamped to the circle
  EXPECT_NEAR(stick->knob->localPosition().x, 60, 1e-4);
  EXPECT_NEAR(stick->knob->localPosition().y, 80, 1e-4);

  // The latest press owns the stick. Later drags and releases are matched by pointer id, so those
  // of finger 0 have no effect.
  Down(1, {0, 0});  // a second finger takes it over
  Drag(0, {90, 0});
  EXPECT_FLOAT_EQ(stick->Distance(), 0) << "the first finger no longer drives it";
  Up(0, {90, 0});
  EXPECT_TRUE(stick->IsPressed()) << "its release is ignored";
  EXPECT_TRUE(released.empty());
  Drag(1, {0, -20});
  EXPECT_FLOAT_EQ(stick->Angle(), -90) << "below the area's origin the angle is negative";
  Up(1, {0, -20});
  EXPECT_FALSE(stick->IsPressed());
  EXPECT_EQ(stick->Direction(), Vector2(0, 0));
  EXPECT_EQ(stick->knob->localPosition(), engine::Vector3(0, 0, 0));
  // The release callback receives the pointer's position, and only for the finger that owns the
  // stick.
  EXPECT_EQ(released, std::vector<Vector2>{Vector2(0, -20)});
  EXPECT_EQ(stick->changes.back(), 0) << "a reset reports 0";
}

TEST_F(Joystick, SnappingPicksTheNearestOfTheDirections) {
  stick->snapToDirections = true;
  struct Case {
    int count;
    float degrees;
    float snapped;
  };
  // Eight directions are 45 degrees apart: 30/45 rounds to 1, giving 45, and 20/45 rounds to 0.
  // With sixteen the step is 22.5, so 300 becomes 13 steps or 292.5. The result is not wrapped, so
  // 350 gives 360 and not 0.
  for (const Case& c : {Case{8, 30, 45}, {8, 20, 0}, {8, 350, 360}, {16, 100, 90}, {16, 300, 292.5f}, {16, 350, 360}}) {
    stick->directionCount = c.count;
    const float radians = c.degrees / 57.29578f;
    EXPECT_NEAR(stick->SnapAngle(radians) * 57.29578f, c.snapped, 1e-3) << c.count << " " << c.degrees;
  }

  stick->directionCount = 8;
  Down(0, {0, 100});
  // Offsets count from the press at (0, 100). The 30 degrees snap to 45, so the direction is no
  // longer that of the finger.
  Drag(0, {50 * std::cos(0.5236f), 100 + 50 * std::sin(0.5236f)});  // 30 degrees
  EXPECT_NEAR(stick->Direction().x, std::cos(0.7854f), 1e-5);
  EXPECT_NEAR(stick->Angle(), 45, 1e-3);
  Drag(0, {-10, 100});
  EXPECT_NEAR(stick->Direction().x, -1, 1e-5);
  const size_t changes = stick->changes.size();
  Drag(0, {0.0005f, 100});  // closer than 0.001 to the press point: nothing changes
  EXPECT_NEAR(stick->Direction().x, -1, 1e-5);
  EXPECT_EQ(stick->changes.size(), changes);
}

TEST_F(Joystick, DisablingReleasesWithoutTheCallbackAndAMissingKnobReportsNothing) {
  int released = 0;
  stick->onRelease = [&](Vector2) { ++released; };
  Down(0, {0, 0});
  Drag(0, {30, 0});
  // Disabling resets the stick as a release does, but onRelease is not called.
  stick->SetEnabled(false);
  EXPECT_FALSE(stick->IsPressed());
  EXPECT_EQ(stick->Direction(), Vector2(0, 0));
  EXPECT_EQ(stick->knob->localPosition(), engine::Vector3(0, 0, 0));
  EXPECT_EQ(released, 0);

  stick->SetEnabled(true);
  // Without a knob the press still reports its distance of 0, while the reset at release skips its
  // report, so one entry remains.
  stick->knob = nullptr;
  stick->changes.clear();
  Down(0, {0, 0});
  Up(0, {0, 0});
  EXPECT_EQ(stick->changes, std::vector<float>{0}) << "the press reports, the reset without a knob does not";

  engine::VertexHelper vh;
  stick->OnPopulateMesh(vh);
  // The stick takes part in drawing but adds no vertices of its own.
  EXPECT_EQ(vh.currentVertCount(), 0);
}

}  // namespace
}  // namespace kestrel::ui::testing
